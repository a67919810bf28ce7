#pragma once

#include "Design/GlassPanel.h"
#include "System/ProtectedApp.h"

#include <QHash>
#include <QList>

class AppChip;
class ChipFlow;
class InstalledApps;
class PillButton;
class Preferences;
class Router;
class ToastCenter;

// The general tab's last card: the apps the relief actions never touch, as chips that remove their
// protection (with a toast whose "Annuler" puts it back), then "Ajouter", which opens the add dialog.
class ProtectedAppsCard final : public GlassPanel {
    Q_OBJECT

public:
    struct Needs {
        Preferences& preferences;
        Router& router;      // "Ajouter" opens the dialog
        ToastCenter& toasts; // the removal and its undo
        InstalledApps* installedApps = nullptr; // the chips' icons; none draws none
    };

    explicit ProtectedAppsCard(const Needs& stores, QWidget* parent = nullptr);

    // The widths the flow breaks its rows on.
    [[nodiscard]] static double chipWidth(const QString& name);
    [[nodiscard]] static double addWidth();
    [[nodiscard]] static QString removedText(const QString& name);
    [[nodiscard]] static QString restoredText(const QString& name);
    static constexpr double removedSeconds = 6;
    static constexpr double restoredSeconds = 3;

    [[nodiscard]] QList<AppChip*> chips() const;
    [[nodiscard]] PillButton* addButton() const { return m_add; }
    [[nodiscard]] ChipFlow* flow() const { return m_flow; }

    // Removes the protection of that app, and offers to put it back.
    void remove(const ProtectedApp& app);

private:
    void rebuild();

    Needs m_stores;
    ChipFlow* m_flow;
    PillButton* m_add;
    // The chips shown, by bundle identifier: an app whose entry did not change keeps its chip.
    QHash<QString, AppChip*> m_chips;
};
