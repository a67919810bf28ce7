#pragma once

#include "Design/Animation.h"
#include "Views/Live/AppRowModel.h"
#include "Views/Live/LiveList.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <unordered_map>

class AppRow;
class LiveListSettings;
class LiveState;
class PillButton;
class QLabel;
class RestRow;
class SectionTitle;
class SortPills;
class StatusChip;

// The live page's lists: the open apps sorted as the user left them, the services toggle, the system's
// services on demand, and one rest row so the list adds up to the totals. Rows are widgets kept by
// process identity at a fixed pitch: a new identity makes a row, a gone one is deleted, the others are
// updated in place and moved only when their slot changed. A new sort glides the rows to their new
// places; the services toggle slides the services in and out, each with its motion when motion is on.
class AppsSection final : public QWidget {
    Q_OBJECT

public:
    // What the relief stores say of a row (a throttle, a pause, a tab note); the section adds what it
    // knows itself (closed, primary, quitting).
    using FactsSource = std::function<AppRowModel::Facts(const AppUsage&)>;

    static constexpr qreal pitch = 66; // a 58 pt row and 8 pt of spacing

    AppsSection(LiveState& state, LiveListSettings& settings, FactsSource facts, const QIcon& machine,
                QWidget* parent = nullptr);
    ~AppsSection() override;

    void setSnapshot(const SystemSnapshot& snapshot);
    void setCompact(bool compact);

    // The rows on show, apps then services, in order.
    [[nodiscard]] std::vector<AppRow*> appRows() const;
    [[nodiscard]] std::vector<AppRow*> serviceRows() const;
    [[nodiscard]] RestRow* restRow() const { return m_rest; }
    [[nodiscard]] SortPills* sortPills() const { return m_pills; }
    [[nodiscard]] PillButton* servicesToggle() const { return m_toggle; }
    [[nodiscard]] StatusChip* busyChip() const { return m_busy; }
    [[nodiscard]] bool listsServices() const { return m_listsServices; }

    // Rows out of sight keep their newest reading without taking it in: those now in sight take it
    // in. Called when the section moves within what its window shows (a scroll, a resize).
    void reveal();
    // The part of the section its window shows, in the section's coordinates.
    [[nodiscard]] QRect exposedRect() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    void detailRequested(const AppUsage& app);
    void actionRequested(AppRowModel::Action action, const AppUsage& app);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    struct Slot {
        AppRow* row = nullptr;
        bool service = false;
        uint64_t round = 0; // the last list that holds it
    };
    void rebuild();
    void place();
    void choose(LiveList::SortKey key);
    void toggleServices();
    AppRow* rowFor(LiveList::Row&& row, bool service);
    void retire(const Slot& slot);

    LiveState& m_state;
    LiveListSettings& m_settings;
    FactsSource m_facts;
    std::optional<SystemSnapshot> m_snapshot;
    bool m_compact = false;
    bool m_listsServices = false;
    SectionTitle* m_title;
    SortPills* m_pills;
    PillButton* m_toggle;
    StatusChip* m_busy;
    SectionTitle* m_servicesTitle;
    QLabel* m_servicesText;
    RestRow* m_rest;
    std::vector<AppRow*> m_apps;
    std::vector<AppRow*> m_services;
    std::unordered_map<ProcessKey, Slot, ProcessKey::Hash> m_rows;
    uint64_t m_round = 0; // one more at each list
    int m_height = 0;
    // The sort the pills show, and the title's height for them (-1: to measure).
    std::optional<LiveList::Sort> m_pillSort;
    int m_titleHeight = -1;
    // The motion of the change the user just asked for (a sort, the toggle); none between samples.
    const Animation* m_motion = nullptr;
};
