#pragma once

#include "Stores/Updater.h"
#include "System/MachineInfo.h"

#include <QLocale>
#include <QWidget>

#include <optional>

class CardRow;
class PillButton;
class QLabel;
class QLayout;
class SorvelSwitch;

// The about tab: the app's icon, name, version and build with the update controls, what is new in this
// version, and this machine. It changes nothing but through the updater.
class AboutTab final : public QWidget {
    Q_OBJECT

public:
    static constexpr int iconSide = 104;

    // `updater` may be null: no update service at all.
    AboutTab(const MachineInfo& info, Updater* updater, const std::optional<QString>& version,
             const std::optional<QString>& build, QWidget* parent = nullptr);

    [[nodiscard]] static const QStringList& news();
    [[nodiscard]] static QString versionLine(const std::optional<QString>& version, const std::optional<QString>& build);
    [[nodiscard]] static QString updateStatus(bool hasController, const Updater::Status& status,
                                              const std::optional<QDateTime>& lastCheck,
                                              const QLocale& locale = QLocale::system());

    [[nodiscard]] QLabel* statusLabel() const { return m_status; }
    [[nodiscard]] PillButton* checkButton() const { return m_check; }
    [[nodiscard]] SorvelSwitch* automaticSwitch() const { return m_automatic; }
    [[nodiscard]] QWidget* automaticRow() const { return m_automaticRow; }
    [[nodiscard]] QWidget* icon() const { return m_icon; }
    [[nodiscard]] CardRow* bottom() const { return m_bottom; }

private:
    // The builders of the tab's cards, and the wiring to the updater.
    QWidget* identityCard(const std::optional<QString>& version, const std::optional<QString>& build);
    QLayout* updateControls();
    static QWidget* newsCard();
    static QWidget* machineCard(const MachineInfo& info);
    void followUpdater();

    void refresh();

    Updater* m_updater;
    QWidget* m_icon;
    QLabel* m_status;
    PillButton* m_check;
    SorvelSwitch* m_automatic;
    QWidget* m_automaticRow;
    CardRow* m_bottom;
};
