#pragma once

#include "Views/Home/SlowdownSection.h"

#include <QScrollArea>

#include <functional>

class Clock;
class HomeBatteryCard;
class HealthHomeCard;
class HomeHero;
class MetersBar;
class Router;
class SystemMonitor;
class Timers;

// The home page: how the machine is doing in one column. Before the first sample, a loading state;
// then the hero, the meters and what slows the machine, updated in place with every snapshot. The
// relief session and the quit of an app live in the relief stores: the page asks for them through
// its signals and hears back through setSessionRunning and quitFinished.
class HomeView final : public QScrollArea {
    Q_OBJECT

public:
    HomeView(SystemMonitor& monitor, Router& router, const Clock& clock, Timers& timers,
             SlowdownSection::TabNote tabNote = {}, QWidget* parent = nullptr);
    ~HomeView() override;

    void setSessionRunning(bool running);
    void quitFinished(const AppUsage& app, bool quit);
    // The battery strip, placed after the meters, and the health card, the third section, which takes
    // room only while it has something to say. Each is made by its maker with the hero, at the first
    // sample: the loading state shows neither. The page owns them.
    void setBatteryCard(std::function<HomeBatteryCard*()> make);
    void setHealthCard(std::function<HealthHomeCard*()> make);

    [[nodiscard]] bool isLoading() const { return m_hero == nullptr; }
    [[nodiscard]] HomeHero* hero() const { return m_hero; }
    [[nodiscard]] MetersBar* meters() const { return m_meters; }
    [[nodiscard]] SlowdownSection* slowdown() const { return m_slowdown; }
    [[nodiscard]] QWidget* loadingText() const { return m_loadingText; }

Q_SIGNALS:
    // The relief button was clicked while no session runs: start one with this snapshot.
    void reliefStartRequested(const SystemSnapshot& snapshot);
    void quitRequested(const AppUsage& app);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showSnapshot();
    void relief();
    void layOut();
    void makeCards();

    SystemMonitor& m_monitor;
    Router& m_router;
    const Clock& m_clock;
    Timers& m_timers;
    SlowdownSection::TabNote m_tabNote;
    bool m_sessionRunning = false;
    bool m_behind = false; // a sample came while the page was hidden
    QWidget* m_column;
    std::vector<QWidget*> m_loading;
    QWidget* m_loadingText = nullptr;
    HomeHero* m_hero = nullptr;
    MetersBar* m_meters = nullptr;
    SlowdownSection* m_slowdown = nullptr;
    HomeBatteryCard* m_battery = nullptr;
    HealthHomeCard* m_healthCard = nullptr;
    std::function<HomeBatteryCard*()> m_makeBattery;
    std::function<HealthHomeCard*()> m_makeHealthCard;
};
