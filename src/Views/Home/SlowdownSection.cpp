/*
 * Shows the suggested apps as cards under a title, or the all-clear panel when there are none.
 * setSnapshot matches cards to apps by process identity, so a card survives new figures and only
 * apps that come or go create or delete one. place then positions everything by hand and records
 * the total height, which the size hints report to the parent layout. A quit is a round trip: the
 * card is marked as quitting, quitRequested goes out, and quitFinished releases the card if the
 * app stayed.
 */
#include "Views/Home/SlowdownSection.h"

#include "Design/Departure.h"
#include "Design/Entrance.h"
#include "Design/Glide.h"
#include "Design/GlassPanel.h"
#include "Design/IconCircle.h"
#include "Design/Motion.h"
#include "Design/Overhang.h"
#include "Design/PillButton.h"
#include "Design/SectionTitle.h"
#include "Design/Theme.h"
#include "Views/Home/HomeRules.h"
#include "Views/Home/SuggestionCard.h"

#include <QLabel>
#include <QResizeEvent>

namespace {

constexpr int titleGap = 8;
constexpr int tileGap = 14;
constexpr int rowGap = 10;
// A card enters and leaves from slightly smaller, about its centre.
constexpr double cardScale = 0.97;

// "Rien à signaler": a check in a green circle and two lines, on glass.
GlassPanel* makeAllClear(QWidget* parent)
{
    auto* panel = new GlassPanel(26, Theme::glass, true, parent);
    auto* circle = new IconCircle(QStringLiteral("checkmark"), 44, 18, Theme::okSoft, Theme::okInk, QFont::Bold, panel);
    auto* title = new QLabel(QStringLiteral("Rien à signaler"), panel);
    title->setFont(Theme::sans(16, QFont::DemiBold));
    auto* body = new QLabel(QStringLiteral("Aucune application ne consomme trop de ressources."), panel);
    body->setFont(Theme::sans(13.5));
    QPalette palette = body->palette();
    palette.setColor(QPalette::WindowText, Theme::inkSecondary);
    body->setPalette(palette);
    palette.setColor(QPalette::WindowText, Theme::ink);
    title->setPalette(palette);
    const int height = 18 + 44 + 18;
    panel->setFixedHeight(height);
    circle->setGeometry(20, 18, 44, 44);
    // The size hints depend on the fonts, so those are set earlier. With lines of 20 and 17, the
    // pair starts at (80 - 20 - 1 - 17) / 2 = 21 and sits centred on the height of the circle.
    const int textTop = (height - title->sizeHint().height() - 1 - body->sizeHint().height()) / 2;
    title->move(20 + 44 + 14, textTop);
    body->move(20 + 44 + 14, textTop + title->sizeHint().height() + 1);
    title->resize(title->sizeHint());
    body->resize(body->sizeHint());
    return panel;
}

} // namespace

SlowdownSection::SlowdownSection(TabNote tabNote, QWidget* parent)
    : QWidget(parent)
    , m_tabNote(std::move(tabNote))
{
    // The section only lays its cards out: their shadows fall past it, so it is said before the
    // first card is made.
    setProperty(Overhang::passThrough, true);
    m_seeAll = new PillButton({PillButtonStyle::Kind::text, 32, 14, false, 6.0}, QStringLiteral("Tout voir"), this);
    m_allClear = makeAllClear(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_seeAll, &PillButton::clicked, this, &SlowdownSection::liveRequested);
    // Hidden explicitly, so that setSnapshot can tell by isVisibleTo that the panel has not been
    // on show yet.
    m_allClear->hide();
    m_seeAll->hide();
}

void SlowdownSection::setSnapshot(const SystemSnapshot& snapshot, bool wide)
{
    if (m_state != snapshot.state) {
        m_state = snapshot.state;
        const bool loaded = snapshot.state == MachineState::loaded;
        // The title is rebuilt only when the state turns; the trailing button moves over.
        m_seeAll->setParent(this);
        // Deleting a widget deletes its children, so the button must have left the old title
        // before this.
        delete m_title;
        m_title = new SectionTitle(loaded ? QStringLiteral("Ce qui le") : QStringLiteral("Ce qui consomme le"),
                                   loaded ? QStringLiteral("ralentit") : QStringLiteral("plus"), 20, m_seeAll, this);
        m_title->show();
    }
    const size_t count = HomeRules::cardCount(snapshot.suggestions.size());
    const HomeRules::CardLayout layout = HomeRules::cardLayout(snapshot.suggestions.size(), wide);
    const bool tiles = layout == HomeRules::CardLayout::tiles;
    std::vector<ProcessKey> shown;
    for (size_t i = 0; i < count; ++i)
        shown.push_back(snapshot.suggestions[i].identity());
    // Only a change of the apps suggested moves the cards; new figures alone do not. The first
    // snapshot enters with the whole section.
    const Animation* motion = m_hasSnapshot && shown != m_shown ? &Motion::listChange() : nullptr;
    // Stored only after the motion is chosen, since that choice needs the previous list. The lists
    // are compared in order: A, B turning into B, A counts as a change and slides the cards.
    m_shown = std::move(shown);
    m_hasSnapshot = true;
    // The departure is started while the card still exists; the card itself is deleted at once,
    // with or without motion.
    auto leave = [motion](QWidget* card) {
        if (motion)
            Departure::leave(card, *motion, 0, cardScale);
        delete card;
    };
    // The arrangement is given to a card when it is made and setApp cannot change it. If only the
    // width changed, the apps are the same, motion is null and the cards are swapped without
    // animation.
    if (tiles != m_tiles) {
        // Another arrangement makes new cards, which start out of their quit.
        for (SuggestionCard* card : m_cards)
            leave(card);
        m_cards.clear();
        m_tiles = tiles;
    }
    std::vector<SuggestionCard*> cards;
    for (size_t i = 0; i < count; ++i) {
        const AppUsage& app = snapshot.suggestions[i];
        // A matched card is nulled in the old list, so the cards still there after the loop are
        // those whose app is gone. The null test keeps the search from reading a card already
        // taken.
        auto it = std::find_if(m_cards.begin(), m_cards.end(), [&](SuggestionCard* card) {
            return card && card->app().identity() == app.identity();
        });
        SuggestionCard* card = nullptr;
        if (it != m_cards.end()) {
            card = *it;
            *it = nullptr;
            card->setApp(app, i == 0);
        } else {
            card = new SuggestionCard(app, i == 0, tiles, this);
            connect(card, &SuggestionCard::detailRequested, this, &SlowdownSection::detailRequested);
            connect(card, &SuggestionCard::quitRequested, this, [this, card](const AppUsage& quit) {
                // Marked before the signal goes out: if a receiver answers at once through
                // quitFinished, the release comes after the mark and is not overwritten by it.
                card->setQuitting(true);
                Q_EMIT quitRequested(quit);
            });
            if (motion)
                Entrance::arrive(card, *motion, 0, cardScale);
            // Shown once placed, so that it arrives in its place rather than sliding there.
        }
        // Set on kept cards as well, so that a note which no longer applies is cleared.
        card->setTabNote(m_tabNote ? m_tabNote(app) : std::nullopt);
        cards.push_back(card);
    }
    for (SuggestionCard* gone : m_cards)
        if (gone)
            leave(gone);
    m_cards = std::move(cards);
    const bool allClear = m_cards.empty();
    // isVisibleTo ignores whether the section itself is on screen; isVisible would report false on
    // a hidden page and see a change where there is none. The departure has to start before the
    // panel is hidden below.
    if (allClear != m_allClear->isVisibleTo(this) && motion) {
        if (allClear)
            Entrance::arrive(m_allClear, *motion, 0, 1);
        else
            Departure::leave(m_allClear, *motion, 0, 1);
    }
    m_allClear->setVisible(allClear);
    place(motion);
}

void SlowdownSection::quitFinished(const AppUsage& app, bool quit)
{
    // After a successful quit the card stays marked; it leaves when a later snapshot no longer
    // lists the app.
    if (quit)
        return;
    for (SuggestionCard* card : m_cards)
        if (card->app().identity() == app.identity())
            card->setQuitting(false);
}

int SlowdownSection::heightForWidth(int) const
{
    // The height of the last placement, whatever width is asked about; place announces each change
    // of it.
    return m_height;
}

QSize SlowdownSection::sizeHint() const
{
    return {720, m_height};
}

void SlowdownSection::resizeEvent(QResizeEvent* event)
{
    // A change of height alone moves nothing, and it is often the result of place itself. No
    // motion is passed, as this is a resize and not a change of the list.
    if (event->size().width() != event->oldSize().width())
        place(nullptr);
}

void SlowdownSection::place(const Animation* motion)
{
    const int w = width();
    int y = 0;
    // A card that stays slides to its place; a new one is shown in it.
    auto put = [motion](SuggestionCard* card, const QRect& place) {
        Glide::to(card, place, motion);
        if (card->isHidden())
            card->show();
    };
    if (m_title) {
        const int h = m_title->sizeHint().height();
        m_title->setGeometry(0, 0, w, h);
        y = h + titleGap;
    }
    if (m_cards.empty()) {
        m_allClear->setGeometry(0, y, w, m_allClear->height());
        y += m_allClear->height();
    } else if (m_tiles) {
        const int n = int(m_cards.size());
        // At 720 wide with 3 tiles, each is (720 - 28) / 3 = 230.67 wide. They start at 0, 245 and
        // 489 and are 231 wide, so the last one ends at 720.
        const qreal tileWidth = (w - (n - 1) * tileGap) / qreal(n);
        int tallest = 0;
        for (SuggestionCard* card : m_cards)
            tallest = std::max(tallest, card->sizeHint().height());
        for (int i = 0; i < n; ++i) {
            const int left = int(std::round(i * (tileWidth + tileGap)));
            SuggestionCard* card = m_cards[size_t(i)];
            put(card, QRect(left, y, int(std::round(tileWidth)), card->sizeHint().height()));
        }
        // Each tile keeps its own height; the section makes room for the tallest.
        y += tallest;
    } else {
        for (SuggestionCard* card : m_cards) {
            const int h = card->sizeHint().height();
            put(card, QRect(0, y, w, h));
            y += h + rowGap;
        }
        // Takes back the gap added after the last card. The list is not empty in this branch, so
        // there is one to take back.
        y -= rowGap;
    }
    // The layout is told only of a real change; otherwise each resize would ask for another layout
    // pass.
    if (y != m_height) {
        m_height = y;
        updateGeometry();
    }
}
