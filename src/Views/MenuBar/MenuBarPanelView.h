#pragma once

#include "Stores/Screen.h"
#include "System/BatteryStatus.h"
#include "System/SystemSnapshot.h"

#include <QWidget>

#include <functional>
#include <optional>

class Clock;
class InboxStore;
class MenuBarPanelState;
class PillButton;
class QVBoxLayout;
class SystemMonitor;

// The content of the tray panel, 364 pt wide and as tall as its content: the unread notices, or the
// machine's state with its four gauges, the battery or the busiest app, then "Ouvrir Sorvel" and two
// links. It draws its own card; the panel around it is transparent.
class MenuBarPanelView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 364;
    static constexpr qreal radius = 26;
    static constexpr int shownNotices = 3;

    struct Callbacks {
        std::function<void()> openMain;
        std::function<void()> openSettings; // empty while the settings have no page
        std::function<void()> quit;
        std::function<void(Screen)> open;
        std::function<void()> showBatteryAdvice;                   // empty: no "Économiser" button
        std::function<int(const SystemSnapshot&)> batteryAdviceCount; // empty: no advice counted
    };

    enum class Content { notices, status };
    enum class Row { none, battery, mostActive };

    MenuBarPanelView(SystemMonitor& monitor, InboxStore& inbox, MenuBarPanelState& state, const Clock& clock,
                     Callbacks callbacks, QWidget* parent = nullptr);

    [[nodiscard]] static Content content(int unread, bool showStatus);
    [[nodiscard]] static QString chipText(int unread);
    [[nodiscard]] static QString explanation(const SystemSnapshot& snapshot);
    [[nodiscard]] static Row row(const SystemSnapshot& snapshot);
    [[nodiscard]] static bool isLow(const BatteryStatus& battery);
    [[nodiscard]] static QString duration(int minutes);
    [[nodiscard]] static QString batteryDetail(const BatteryStatus& battery, int adviceCount);
    // The second line while there is no advice to count: the time left when the system gives one.
    [[nodiscard]] static QString batteryTimeLeft(const BatteryStatus& battery);

    [[nodiscard]] Content shownContent() const { return m_content; }
    [[nodiscard]] PillButton* openButton() const { return m_open; }
    // Null unless the battery row offers its advice.
    [[nodiscard]] PillButton* saveButton() const { return m_save; }

    [[nodiscard]] QSize sizeHint() const override;
    // A closed panel follows its stores no further; this rebuilds it from them if they changed since.
    void catchUp();

Q_SIGNALS:
    // The content was rebuilt: its height may differ.
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void storesChanged();
    void rebuild();
    void buildNotices();
    void buildStatus();
    // The battery's tile, with its button to the advice when there is some.
    [[nodiscard]] QWidget* batteryTile(const SystemSnapshot& snapshot);
    // The open button and the links under it.
    void addStatusFooter();
    QWidget* header(QWidget* chip);

    SystemMonitor& m_monitor;
    InboxStore& m_inbox;
    MenuBarPanelState& m_state;
    const Clock& m_clock;
    Callbacks m_callbacks;
    QVBoxLayout* m_column;
    Content m_content = Content::status;
    bool m_shown = false;
    bool m_behind = false;
    PillButton* m_open = nullptr;
    PillButton* m_save = nullptr;
};
