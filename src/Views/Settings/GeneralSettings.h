#pragma once

#include "Stores/AlertWatcher.h"
#include "System/LoginItem.h"

#include <QWidget>

#include <functional>

class CardRow;
class Preferences;
class QGraphicsOpacityEffect;
class QLabel;
class SegmentedPills;
class SettingCard;
class SettingNotice;
class SorvelSwitch;

// The general tab's eight option cards in three rows. Each switch and pill writes its setting at once;
// the cards follow the settings' signals, so a change made elsewhere shows at once. The notification
// permission and the login status are read again each time the tab is shown.
class GeneralSettings final : public QWidget {
    Q_OBJECT

public:
    static constexpr double disabledChoiceOpacity = 0.45;

    // The settings it writes, and what it reaches of the system: a part left out leaves its control out.
    struct Needs {
        Preferences& preferences;
        LoginItem* loginItem = nullptr;
        // The notification permission, told later on the main thread while the context lives.
        using Told = std::function<void(AlertWatcher::Permission)>;
        std::function<void(QObject* context, Told told)> notificationPermission = {};
        // The system's pages for the notifications and for approving the app opening at login.
        std::function<void()> openNotificationSettings = {};
        std::function<void()> openLoginItemsSettings = {};
    };

    explicit GeneralSettings(const Needs& stores, QWidget* parent = nullptr);

    [[nodiscard]] static QString sensitivityLine(AlertSensitivity sensitivity);
    [[nodiscard]] static QString loginDetail(LoginItem::Status status);
    [[nodiscard]] static bool loginSwitchOn(LoginItem::Status status);

    [[nodiscard]] const std::vector<CardRow*>& rows() const { return m_rows; }
    [[nodiscard]] SettingCard* card(int index) const { return m_cards.at(size_t(index)); }
    [[nodiscard]] SorvelSwitch* menuBarSwitch() const { return m_menuBar; }
    [[nodiscard]] SorvelSwitch* cpuSwitch() const { return m_cpu; }
    [[nodiscard]] SorvelSwitch* alertsSwitch() const { return m_alerts; }
    [[nodiscard]] SorvelSwitch* loginSwitch() const { return m_login; }
    [[nodiscard]] SorvelSwitch* pauseSwitch() const { return m_pause; }
    [[nodiscard]] SorvelSwitch* throttleSwitch() const { return m_throttle; }
    [[nodiscard]] SorvelSwitch* videoSwitch() const { return m_video; }
    [[nodiscard]] SegmentedPills* sensitivityPills() const { return m_sensitivity; }
    [[nodiscard]] QWidget* sensitivityChoice() const { return m_choice; }
    [[nodiscard]] QLabel* sensitivityLabel() const { return m_sensitivityLine; }
    // The bands on show; null while hidden.
    [[nodiscard]] SettingNotice* notificationNotice() const;
    [[nodiscard]] SettingNotice* approvalNotice() const;
    [[nodiscard]] AlertWatcher::Permission permission() const { return m_permission; }
    [[nodiscard]] LoginItem::Status loginStatus() const { return m_loginStatus; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The builders of the tab, in the order the cards need them, and the wiring to the settings.
    void makeSwitches();
    void makeNotices();
    void makeSensitivityChoice();
    void makeCards();
    void layOutRows();
    void followPreferences();

    void refresh();
    void readLoginStatus();

    Needs m_stores;
    AlertWatcher::Permission m_permission = AlertWatcher::Permission::unknown;
    LoginItem::Status m_loginStatus = LoginItem::Status::unsupported;
    std::vector<CardRow*> m_rows;
    std::vector<SettingCard*> m_cards;
    SorvelSwitch* m_menuBar;
    SorvelSwitch* m_cpu;
    SorvelSwitch* m_alerts;
    SorvelSwitch* m_login;
    SorvelSwitch* m_pause;
    SorvelSwitch* m_throttle;
    SorvelSwitch* m_video;
    SegmentedPills* m_sensitivity;
    QWidget* m_choice;
    QGraphicsOpacityEffect* m_choiceOpacity;
    QLabel* m_sensitivityLine;
    SettingNotice* m_notificationNotice;
    SettingNotice* m_approvalNotice;
};
