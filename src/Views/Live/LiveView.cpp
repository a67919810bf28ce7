/*
 * Scrolls one column holding the header, then placeholders or, from the first sample on, the
 * activity card and the apps section. Monitor signals bring in samples: showSnapshot() drops them
 * while the page is hidden and showEvent() catches up. takeSnapshot() builds the real content once
 * and then feeds it, and layOut() positions everything by hand. Showing and hiding the page also
 * switch the monitor's live mode on and off.
 */
#include "Views/Live/LiveView.h"

#include "Stores/Router.h"
#include "Design/Entrance.h"
#include "Design/Skeleton.h"
#include "System/SystemMonitor.h"
#include "Views/Live/ActivityCard.h"
#include "Views/Live/LiveHeader.h"
#include "Views/Live/LiveState.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace {

constexpr int spacing = 16;
constexpr int skeletonSpacing = 10;
constexpr int bottomPadding = 10;

} // namespace

LiveView::LiveView(SystemMonitor& monitor, Router& router, LiveListSettings& settings, const QIcon& machine,
                   AppsSection::FactsSource facts, QWidget* parent)
    : QScrollArea(parent)
    , m_monitor(monitor)
    , m_router(router)
    , m_state(new LiveState(this))
    , m_column(new QWidget)
    , m_header(new LiveHeader(m_column))
    , m_settings(settings)
    , m_machine(machine)
    , m_facts(std::move(facts))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the bar is hidden: its value still follows scrolling, which the connection below
    // depends on.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layOut() sizes the column itself, so the scroll area must not stretch it to the viewport.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setWidget(m_column);
    m_column->setAutoFillBackground(false); // setWidget turns it on: the backdrop shows through
    // Rows scrolled into sight take in the readings they were spared while out of it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_apps)
            m_apps->reveal();
    });
    Entrance::appear(m_header, 0);
    connect(m_state, &LiveState::closedChanged, this, [this] { m_header->setFreed(m_state->freed()); });
    connect(&m_monitor, &SystemMonitor::snapshotChanged, this, &LiveView::showSnapshot);
    connect(&m_monitor, &SystemMonitor::historyChanged, this, [this] {
        // The card exists only once a first snapshot was taken in, and a hidden page leaves new
        // history alone until it is shown.
        if (m_card && m_monitor.snapshot() && isVisible())
            m_card->setReadings(*m_monitor.snapshot(), m_monitor.history());
    });
    // With a sample already at hand the page opens on real content, and the placeholders are never
    // made.
    if (m_monitor.snapshot()) {
        takeSnapshot();
    } else {
        auto* block = new Skeleton(26, m_column);
        block->setFixedHeight(104);
        m_skeletons.push_back(block);
        for (int i = 0; i < 5; ++i) {
            auto* row = new Skeleton(22, m_column);
            row->setFixedHeight(58);
            m_skeletons.push_back(row);
        }
        for (QWidget* skeleton : m_skeletons)
            Entrance::appear(skeleton, 1);
    }
    layOut();
}

LiveView::~LiveView()
{
    // A page destroyed while still on show must not leave the monitor in live mode.
    m_monitor.setLiveMode(false);
}

bool LiveView::showsSkeleton() const
{
    return !m_skeletons.empty();
}

bool LiveView::isCompact() const
{
    return viewport()->width() < compactBelow;
}

void LiveView::showSnapshot()
{
    // A page off screen (its window closed, another page in front) spends nothing on samples: it
    // takes in the latest one when it comes back.
    if (!isVisible()) {
        m_behind = true;
        return;
    }
    m_header->setSampleDate(m_monitor.snapshot() ? std::optional<QDateTime>(m_monitor.snapshot()->date) : std::nullopt);
    takeSnapshot();
}

void LiveView::takeSnapshot()
{
    m_behind = false;
    const std::optional<SystemSnapshot>& snapshot = m_monitor.snapshot();
    if (!snapshot)
        return;
    // The missing card marks the first sample; card and section are created together, so testing
    // one covers both.
    if (!m_card) {
        // From the first sample on, never back to the placeholders.
        for (QWidget* skeleton : m_skeletons)
            delete skeleton;
        m_skeletons.clear();
        m_card = new ActivityCard(m_column);
        m_apps = new AppsSection(*m_state, m_settings, m_facts, m_machine, m_column);
        m_apps->setCompact(isCompact());
        connect(m_apps, &AppsSection::detailRequested, this,
                [this](const AppUsage& app) { m_router.openDetail(app, Screen::live); });
        connect(m_apps, &AppsSection::actionRequested, this, &LiveView::actionRequested);
        Entrance::appear(m_card, 1);
        Entrance::appear(m_apps, 2);
        // Qt doesn't show children added to a parent that is already visible, so both need an
        // explicit show().
        m_card->show();
        m_apps->show();
    }
    m_card->setReadings(*snapshot, m_monitor.history());
    // Measured at the same width before and after, so a difference comes from the new rows alone;
    // samples that keep the height skip the whole layout.
    const int before = m_apps->heightForWidth(0);
    m_apps->setSnapshot(*snapshot);
    if (m_apps->heightForWidth(0) != before)
        layOut();
}

void LiveView::layOut()
{
    const int w = viewport()->width();
    int y = 0;
    const int header = m_header->heightForWidth(w);
    m_header->setGeometry(0, y, w, header);
    y += header + spacing;
    if (!m_skeletons.empty()) {
        for (QWidget* skeleton : m_skeletons) {
            skeleton->setGeometry(0, y, w, skeleton->height());
            y += skeleton->height() + skeletonSpacing;
        }
        // Takes back the gap added after the last placeholder. One of 104 and five of 58 with gaps
        // of 10 thus take 444.
        y -= skeletonSpacing;
    }
    if (m_card) {
        const int card = m_card->sizeHint().height();
        m_card->setGeometry(0, y, w, card);
        y += card + spacing;
        // The compact state is set before the height is asked for, so that the section is measured
        // in the mode it will be shown in.
        m_apps->setCompact(w < compactBelow);
        m_apps->setGeometry(0, y, w, m_apps->heightForWidth(w));
        // Comes after setGeometry(), since the rows in sight depend on where the section now lies.
        m_apps->reveal();
        y += m_apps->heightForWidth(w);
    }
    y += bottomPadding;
    m_column->resize(w, y);
}

void LiveView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Samples that came while the page was hidden only set the flag; the latest one is taken in
    // here.
    if (m_behind)
        takeSnapshot();
    const std::optional<SystemSnapshot>& snapshot = m_monitor.snapshot();
    // The date is set here too because takeSnapshot() doesn't pass it on, including when the
    // constructor calls it.
    m_header->setSampleDate(snapshot ? std::optional<QDateTime>(snapshot->date) : std::nullopt);
    m_monitor.setLiveMode(true);
    // Before the first sample the request goes out with an empty list.
    Q_EMIT tabsRefreshRequested(m_monitor.snapshot() ? m_monitor.snapshot()->apps : std::vector<AppUsage>{});
}

void LiveView::hideEvent(QHideEvent* event)
{
    QScrollArea::hideEvent(event);
    m_monitor.setLiveMode(false);
}

void LiveView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layOut();
}
