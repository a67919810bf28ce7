#pragma once

#include "Views/Live/AppRowModel.h"
#include "Views/Live/AppsSection.h"

#include <QIcon>
#include <QScrollArea>

class ActivityCard;
class LiveHeader;
class LiveListSettings;
class LiveState;
class Router;
class SystemMonitor;

// The live page: what uses the machine right now, row by row. While it is shown the monitor samples
// once a second (one sample at once on opening); leaving it, or its end, returns to the usual pace.
// Its LiveState (the apps quit from it) lives exactly as long as the page.
class LiveView final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int compactBelow = 780;

    LiveView(SystemMonitor& monitor, Router& router, LiveListSettings& settings, const QIcon& machine,
             AppsSection::FactsSource facts = {}, QWidget* parent = nullptr);
    ~LiveView() override;

    [[nodiscard]] LiveState& state() const { return *m_state; }
    [[nodiscard]] LiveHeader* header() const { return m_header; }
    [[nodiscard]] ActivityCard* activityCard() const { return m_card; }
    [[nodiscard]] AppsSection* appsSection() const { return m_apps; }
    [[nodiscard]] bool showsSkeleton() const;
    [[nodiscard]] bool isCompact() const;

Q_SIGNALS:
    // A row's button was clicked: the relief stores carry it out.
    void actionRequested(AppRowModel::Action action, const AppUsage& app);
    // The page came on screen: the browsers among these apps may have their tabs read again.
    void tabsRefreshRequested(const std::vector<AppUsage>& apps);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSnapshot();
    void takeSnapshot();
    void layOut();

    SystemMonitor& m_monitor;
    Router& m_router;
    LiveState* m_state;
    QWidget* m_column;
    LiveHeader* m_header;
    std::vector<QWidget*> m_skeletons;
    ActivityCard* m_card = nullptr;
    AppsSection* m_apps = nullptr;
    LiveListSettings& m_settings;
    QIcon m_machine;
    AppsSection::FactsSource m_facts;
    bool m_behind = false; // samples came while the page was off screen
};
