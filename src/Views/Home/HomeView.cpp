/*
 * Scrolls one column that holds either loading placeholders or the real sections, never both. The
 * first snapshot makes showSnapshot replace the placeholders with the hero, meters and slowdown
 * section; later ones only update them. m_hero doubles as the sign that the page is built: setters
 * called earlier store their value or factory, and showSnapshot applies it when it builds. The
 * column has no layout object, so whatever may change a section's height or presence has to end in
 * layOut, which stacks everything from the top.
 */
#include "Views/Home/HomeView.h"

#include "Stores/Router.h"
#include "Design/Entrance.h"
#include "Design/NacreLoader.h"
#include "Design/Skeleton.h"
#include "Design/Theme.h"
#include "System/SystemMonitor.h"
#include "Views/Home/HomeBatteryCard.h"
#include "Views/Health/HealthHomeCard.h"
#include "Views/Home/HomeHero.h"
#include "Views/Home/HomeRules.h"
#include "Views/Home/MetersBar.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int spacing = 16;
constexpr int bottomPadding = 10;
constexpr int loadingBand = 300;
constexpr int loaderSize = 52;

} // namespace

HomeView::HomeView(SystemMonitor& monitor, Router& router, const Clock& clock, Timers& timers,
                   SlowdownSection::TabNote tabNote, QWidget* parent)
    : QScrollArea(parent)
    , m_monitor(monitor)
    , m_router(router)
    , m_clock(clock)
    , m_timers(timers)
    , m_tabNote(std::move(tabNote))
    , m_column(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setWidget(m_column);
    m_column->setAutoFillBackground(false); // setWidget turns it on: the backdrop shows through
    connect(&m_monitor, &SystemMonitor::snapshotChanged, this, &HomeView::showSnapshot);
    // The monitor may already hold a sample, and then the page is built at once without
    // placeholders.
    if (m_monitor.snapshot()) {
        showSnapshot();
    } else {
        auto* loader = new NacreLoader(loaderSize, 5, m_column);
        auto* text = new QLabel(QStringLiteral("Sorvel observe votre ordinateur…"), m_column);
        text->setFont(Theme::sans(16));
        text->setAlignment(Qt::AlignCenter);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, Theme::inkSecondary);
        text->setPalette(palette);
        m_loadingText = text;
        // The order matters, because layOut goes by index: 0 the loader, 1 the text, 2 the wide
        // band, 3 to 5 the three cards added below.
        m_loading = {loader, text, new Skeleton(26, m_column)};
        for (int i = 0; i < 3; ++i)
            m_loading.push_back(new Skeleton(26, m_column));
        for (QWidget* piece : m_loading)
            Entrance::appear(piece, 0);
    }
    layOut();
}

HomeView::~HomeView() = default;

void HomeView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (m_behind)
        showSnapshot();
}

void HomeView::showSnapshot()
{
    const std::optional<SystemSnapshot>& snapshot = m_monitor.snapshot();
    if (!snapshot)
        return;
    // A closed window keeps sampling slowly; its page catches up with the latest sample when it shows
    // again, rather than laying out texts nobody sees at every one.
    m_behind = m_hero && !isVisible();
    // The first snapshot gets through even while the page is hidden, since m_hero is still null
    // then; only updates are put off until showEvent.
    if (m_behind)
        return;
    const bool wide = HomeRules::isWide(viewport()->width());
    if (!m_hero) {
        for (QWidget* piece : m_loading)
            delete piece;
        // layOut picks its branch by whether this list is empty, so it must be cleared with the
        // deletion. m_loadingText pointed to one of the deleted pieces and is reset too.
        m_loading.clear();
        m_loadingText = nullptr;
        m_hero = new HomeHero(*snapshot, m_clock, m_timers, m_column);
        // A session may have started before the hero existed; setSessionRunning kept the value for
        // this moment.
        m_hero->setSessionRunning(m_sessionRunning);
        m_meters = new MetersBar(snapshot->meters, m_column);
        m_slowdown = new SlowdownSection(m_tabNote, m_column);
        connect(m_hero, &HomeHero::reliefClicked, this, &HomeView::relief);
        connect(m_hero, &HomeHero::liveClicked, this, [this] { m_router.setScreen(Screen::live); });
        connect(m_slowdown, &SlowdownSection::liveRequested, this, [this] { m_router.setScreen(Screen::live); });
        connect(m_slowdown, &SlowdownSection::detailRequested, this,
                [this](const AppUsage& app) { m_router.openDetail(app, Screen::home); });
        connect(m_slowdown, &SlowdownSection::quitRequested, this, &HomeView::quitRequested);
        // Ranks 0, 1 and 3 leave 2 for the health card, which makeCards adds between the meters
        // and the slowdown section.
        Entrance::appear(m_hero, 0);
        Entrance::appear(m_meters, 1);
        Entrance::appear(m_slowdown, 3);
        // Children added to a column that is already visible stay hidden until shown explicitly.
        m_hero->show();
        m_meters->show();
        m_slowdown->show();
        // Before the battery update further down, so that a card made here receives this same
        // snapshot.
        makeCards();
    } else {
        m_hero->setSnapshot(*snapshot);
        m_meters->setMeters(snapshot->meters);
    }
    m_slowdown->setSnapshot(*snapshot, wide);
    if (m_battery)
        m_battery->setSnapshot(*snapshot);
    layOut();
}

void HomeView::setBatteryCard(std::function<HomeBatteryCard*()> make)
{
    m_makeBattery = std::move(make);
    // Before the hero exists the factory is only stored, and showSnapshot calls makeCards later.
    // Afterwards the card is made here and given the current snapshot straight away, rather than
    // waiting for the next sample.
    if (m_hero) {
        makeCards();
        if (m_monitor.snapshot())
            m_battery->setSnapshot(*m_monitor.snapshot());
        layOut();
    }
}

void HomeView::setHealthCard(std::function<HealthHomeCard*()> make)
{
    m_makeHealthCard = std::move(make);
    if (m_hero) {
        makeCards();
        layOut();
    }
}

void HomeView::makeCards()
{
    // Each card is made once: setting another factory later does not replace a card that exists.
    // Setting the parent hands the card to the column, which deletes it with its other children.
    if (m_makeBattery && !m_battery) {
        m_battery = m_makeBattery();
        m_battery->setParent(m_column);
        connect(m_battery, &HomeBatteryCard::shownChanged, this, &HomeView::layOut);
    }
    if (m_makeHealthCard && !m_healthCard) {
        m_healthCard = m_makeHealthCard();
        m_healthCard->setParent(m_column);
        Entrance::appear(m_healthCard, 2);
        connect(m_healthCard, &HealthHomeCard::presenceChanged, this, &HomeView::layOut);
    }
}

void HomeView::relief()
{
    // The snapshot of the moment of the click, not the one the hero was drawn with.
    if (!m_sessionRunning && m_monitor.snapshot())
        Q_EMIT reliefStartRequested(*m_monitor.snapshot());
    // Every click ends on this screen. During a running session that is all it does; otherwise the
    // start request goes out before the screen changes.
    m_router.setScreen(Screen::lighten);
}

void HomeView::setSessionRunning(bool running)
{
    m_sessionRunning = running;
    if (m_hero) {
        m_hero->setSessionRunning(running);
        // The relief button may have come or gone, which changes the hero's height and shifts
        // every section below it.
        layOut();
    }
}

void HomeView::quitFinished(const AppUsage& app, bool quit)
{
    // Before the first snapshot there is no section to tell, and the result is dropped.
    if (m_slowdown)
        m_slowdown->quitFinished(app, quit);
}


void HomeView::layOut()
{
    const int w = viewport()->width();
    int y = 0;
    if (!m_loading.empty()) {
        QWidget* loader = m_loading[0];
        QWidget* text = m_loading[1];
        const int textHeight = text->sizeHint().height();
        const int band = loaderSize + 14 + textHeight;
        // Centres the loader and its text in the band: with a 20 px text the pair takes 52 + 14 +
        // 20 = 86, so it starts at (300 - 86) / 2 = 107.
        const int top = (loadingBand - band) / 2;
        loader->setGeometry((w - loader->sizeHint().width()) / 2, top, loader->sizeHint().width(), loader->sizeHint().height());
        text->setGeometry(0, top + loaderSize + 14, w, textHeight);
        y = loadingBand + spacing;
        m_loading[2]->setGeometry(0, y, w, 72);
        y += 72 + spacing;
        // Three cards and two 14 px gaps: a width of 728 gives 700 / 3 = 233, with cards at 0, 247
        // and 494. The division rounds down, so up to 2 px stay free on the right.
        const int cardWidth = (w - 2 * 14) / 3;
        for (int i = 0; i < 3; ++i)
            m_loading[size_t(3 + i)]->setGeometry(i * (cardWidth + 14), y, cardWidth, 120);
        y += 120;
    } else if (m_hero) {
        const int hero = m_hero->heightForWidth(w);
        m_hero->setGeometry(0, 0, w, hero);
        y = hero + spacing;
        const int meters = m_meters->sizeHint().height();
        m_meters->setGeometry(0, y, w, meters);
        y += meters + spacing;
        if (m_healthCard && m_healthCard->hasContent()) {
            const int card = m_healthCard->sizeHint().height();
            m_healthCard->setGeometry(0, y, w, card);
            // The card is not shown by makeCards, so it first appears here, once it has content.
            // Without content it is hidden and y does not move, leaving no double gap.
            m_healthCard->show();
            y += card + spacing;
        } else if (m_healthCard) {
            m_healthCard->hide();
        }
        // isHidden rather than isVisible: while the page itself is not visible every child reports
        // not visible, and the card would lose its place.
        if (m_battery && !m_battery->isHidden()) {
            const int battery = m_battery->heightForWidth(w);
            m_battery->setGeometry(0, y, w, battery);
            y += battery + spacing;
        }
        const int slowdown = m_slowdown->heightForWidth(w);
        m_slowdown->setGeometry(0, y, w, slowdown);
        y += slowdown;
    }
    y += bottomPadding;
    // Never shorter than the viewport: the column clips what it holds, and the shadow of the last
    // card would stop in a straight line where the column ends above the window's foot.
    y = std::max(y, viewport()->height());
    if (m_column->size() != QSize(w, y))
        m_column->resize(w, y);
}

void HomeView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The slowdown section depends on whether the page is wide, so it is fed again only when the
    // width changes; a change of height needs nothing more than layOut. The base class runs first.
    if (event->size().width() != event->oldSize().width() && m_hero && m_monitor.snapshot())
        m_slowdown->setSnapshot(*m_monitor.snapshot(), HomeRules::isWide(viewport()->width()));
    layOut();
}
