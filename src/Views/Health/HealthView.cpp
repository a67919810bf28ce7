/*
 * Runs the scrolling health screen: hero on top, then a section title, the cards in one or two
 * columns and a closing note. Store signals drive it: new checks go through showChecks, which
 * brings the cards in line and ends in showHero, while the other two signals go to showHero
 * directly. showHero always ends in layOut, which places everything by hand on m_column. m_cards
 * holds one card per kind, and m_grid the same cards as last placed, column by column.
 */
#include "Views/Health/HealthView.h"

#include "Stores/HealthStore.h"
#include "Design/Entrance.h"
#include "Design/SectionTitle.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Platform/Clock.h"
#include "Views/Health/HealthCard.h"
#include "Views/Health/HealthHero.h"
#include "Views/Health/HealthScreenRules.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int spacing = 16;
constexpr int detailSpacing = 10;
constexpr int gap = 14;
constexpr int bottomPadding = 10;
constexpr int noteTop = 2;

} // namespace

HealthView::HealthView(HealthStore& store, Router& router, const Clock& clock, QWidget* parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_router(router)
    , m_clock(clock)
    , m_column(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    // With both bars off, the viewport's width doesn't depend on the content's height, so layOut
    // can't set off another round of itself.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of m_column, and with it of the widgets created on it below.
    setWidget(m_column);
    m_column->setAutoFillBackground(false); // setWidget turns it on: the backdrop shows through

    m_hero = new HealthHero(m_column);
    Entrance::appear(m_hero, 0);
    connect(m_hero, &HealthHero::refreshClicked, &m_store, &HealthStore::refresh);
    m_detail = new SectionTitle(QStringLiteral("Le"), QStringLiteral("détail"), 20, nullptr, m_column);
    Entrance::appear(m_detail, 1);
    m_note = TextLabel::make(QStringLiteral("Sorvel ne fait que lire ces informations : rien n'est modifié sur votre ordinateur."),
                             Theme::sans(13), Theme::inkSecondary, m_column);
    m_note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_note->setWordWrap(true);

    connect(&m_store, &HealthStore::checksChanged, this, &HealthView::showChecks);
    connect(&m_store, &HealthStore::lastCheckChanged, this, &HealthView::showHero);
    connect(&m_store, &HealthStore::isCheckingChanged, this, &HealthView::showHero);
    // The store may already hold checks, and no signal would announce them.
    showChecks();
}

HealthView::~HealthView() = default;

HealthCard* HealthView::card(HealthCheck::Kind kind) const
{
    const auto found = m_cards.find(kind);
    return found == m_cards.end() ? nullptr : found->second;
}

void HealthView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Checks run again on showing the screen only when they are missing or stale, so going back
    // and forth doesn't start a pass each time.
    if (HealthScreenRules::needsRefresh(m_store.lastCheck(), m_clock.now()))
        m_store.refresh();
    // Needed even without a new pass: the pill's age is worked out from now, and time alone sends
    // no signal.
    showHero();
}

void HealthView::showHero()
{
    m_hero->setChecks(m_store.checks(), m_store.attention(), m_store.lastCheck(), m_store.isChecking(), m_clock.now());
    layOut();
}

void HealthView::showChecks()
{
    const std::vector<HealthCheck>& checks = m_store.checks();
    // A card stays with its kind from pass to pass; kinds that went take their card with them.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        const bool kept = std::any_of(checks.begin(), checks.end(), [&](const HealthCheck& c) { return c.kind == it->first; });
        if (kept) {
            ++it;
        } else {
            // m_grid may still point to this card until layOut rebuilds it at the end of
            // showChecks, so nothing in between may read m_grid.
            delete it->second;
            it = m_cards.erase(it);
        }
    }
    const std::vector<HealthCheck> ordered = HealthScreenRules::gridOrder(checks);
    for (size_t order = 0; order < ordered.size(); ++order) {
        const HealthCheck& check = ordered[order];
        // The action is optional and is tested before it is read.
        const bool can = check.action && m_store.canPerform(*check.action);
        if (HealthCard* existing = card(check.kind)) {
            // A kept card is updated in place and doesn't make its entrance again.
            existing->setCheck(check, can);
            continue;
        }
        auto* fresh = new HealthCard(check, can, m_column);
        connect(fresh, &HealthCard::performRequested, this,
                [this](HealthCheck::Action action) { m_store.perform(action, m_router); });
        // The hero and the section title took 0 and 1, so the cards count on from 2, most severe
        // first.
        Entrance::appear(fresh, int(order) + 2);
        // A child added to a parent that is already visible stays hidden until it is shown.
        fresh->show();
        m_cards.emplace(check.kind, fresh);
    }
    m_detail->setVisible(!checks.empty());
    m_note->setVisible(!checks.empty());
    showHero();
}

// Works from the store's checks and the viewport's width, so it can run at any time and gives the
// same result for the same input. Each block starts at the y the one before it left.
void HealthView::layOut()
{
    const int w = viewport()->width();
    int y = 0;
    const int hero = m_hero->heightForWidth(w);
    m_hero->setGeometry(0, 0, w, hero);
    y = hero;
    m_grid.clear();
    const std::vector<HealthCheck>& checks = m_store.checks();
    if (!checks.empty()) {
        y += spacing;
        const int title = m_detail->sizeHint().height();
        m_detail->setGeometry(0, y, w, title);
        y += title + detailSpacing;
        const int count = w >= HealthScreenRules::twoColumnsFrom ? 2 : 1;
        // The gap is taken off before dividing: at 900 wide each column gets (900 - 14) / 2 = 443
        // and the second starts at 457. At 719 there is one column of the full width.
        const int columnWidth = (w - gap * (count - 1)) / count;
        int bottom = y;
        for (const std::vector<HealthCheck>& column : HealthScreenRules::columns(checks, count)) {
            // Read before emplace_back, so the size is the index of the column about to be added.
            const int x = int(m_grid.size()) * (columnWidth + gap);
            int top = y;
            m_grid.emplace_back();
            for (const HealthCheck& check : column) {
                // Cards are made in showChecks, but the checks come straight from the store, so a
                // layout that runs in between can meet a kind that has no card yet.
                HealthCard* shown = card(check.kind);
                if (!shown)
                    continue;
                const int height = shown->heightForWidth(columnWidth);
                shown->setGeometry(x, top, columnWidth, height);
                m_grid.back().push_back(shown);
                top += height + gap;
            }
            // top includes a gap after the last card, which is taken off again. An empty column
            // gives a value above y, so max leaves bottom alone.
            bottom = std::max(bottom, top - gap);
        }
        y = bottom + spacing + noteTop;
        const int note = m_note->heightForWidth(w);
        m_note->setGeometry(0, y, w, note);
        y += note;
    }
    y += bottomPadding;
    // The scroll area doesn't size its widget here, so the column must get its full height for the
    // content to be scrollable.
    if (m_column->size() != QSize(w, y))
        m_column->resize(w, y);
}

void HealthView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layOut();
}
