#pragma once

#include "Stores/SettingsTab.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/ProtectedAppsCard.h"

#include <QPointer>
#include <QWidget>

class DiagnosticReport;
class Router;
class SegmentedPills;
class Updater;
struct MachineInfo;

// The settings page: the headline, the four tab pills bound to the router's tab, and the chosen tab's
// content. Changing tab builds the arriving content afresh (the leaving one goes, its state with it):
// with motion on, the arriving content fades in rising 10 pt while the leaving one fades out over
// 0.12 s, both top-aligned; with motion off the change is immediate.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double pillsPullUp = 4;

    struct Needs {
        Router& router; // the tab on show
        const MachineInfo& mac;
        GeneralSettings::Needs general;
        ProtectedAppsCard::Needs protectedApps;
        // The help and about tabs: the report saved from one, its version shown in the other; the
        // first-run window opened again; the updates.
        DiagnosticReport* diagnostic = nullptr;
        std::function<void()> showOnboarding = {};
        Updater* updater = nullptr;
    };

    explicit SettingsView(const Needs& stores, QWidget* parent = nullptr);

    [[nodiscard]] static QString tabLabel(SettingsTab tab);

    [[nodiscard]] SegmentedPills* tabs() const { return m_pills; }
    // The arriving tab's content.
    [[nodiscard]] QWidget* content() const { return m_content; }
    // The content still fading out; none once it went.
    [[nodiscard]] QWidget* leaving() const { return m_leaving; }

private:
    void showTab();

    Needs m_stores;
    SegmentedPills* m_pills;
    class Stage;
    Stage* m_stage;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_leaving;
};
