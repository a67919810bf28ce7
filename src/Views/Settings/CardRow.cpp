/*
 * Lays out child cards by hand, without a QLayout. shareOf is the one rule for widths, used both
 * to measure the height and to place the cards, so the height is asked for at the width a card
 * really gets.
 */
#include "Views/Settings/CardRow.h"

#include "Design/Overhang.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

CardRow::CardRow(double spacing, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    // Without the height-for-width flag a parent layout would not ask for a new height when the
    // row narrows.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The cards' shadows fall past the row's edges.
    setProperty(Overhang::passThrough, true);
}

void CardRow::add(QWidget* card)
{
    card->setParent(this);
    m_cards.push_back(card);
    // setParent hides a widget, so it has to be shown again.
    card->show();
    updateGeometry();
    place();
}

// Three cards, spacing 10 and width 610: 590 is free, 590 / 3 is 196 with 2 left over, so the
// cards get 197, 197 and 196. It divides by the number of cards, so callers must have at least
// one.
int CardRow::shareOf(int width, size_t index) const
{
    // Whole points: the first cards take the odd point left over.
    const int n = int(m_cards.size());
    const int free = std::max(0, width - int(std::lround(m_spacing * (n - 1))));
    return free / n + (int(index) < free % n ? 1 : 0);
}

int CardRow::heightForWidth(int width) const
{
    int tallest = 0;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const QWidget* card = m_cards[i];
        const int share = shareOf(width, i);
        // A card that wraps its text is measured at its share; the others give their fixed hint.
        const int h = card->hasHeightForWidth() ? card->heightForWidth(share) : card->sizeHint().height();
        tallest = std::max(tallest, h);
    }
    return tallest;
}

QSize CardRow::sizeHint() const
{
    const int width = 600;
    return {width, heightForWidth(width)};
}

QSize CardRow::minimumSizeHint() const
{
    return {int(m_cards.size()) * 80, 0};
}

void CardRow::resizeEvent(QResizeEvent*)
{
    place();
}

bool CardRow::event(QEvent* event)
{
    // A card whose texts changed asks for a new height through its row.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

// Also called after an add and a layout request, as neither need change the row's size and bring a
// resizeEvent. In the 610 example the cards start at 0, 207 and 414.
void CardRow::place()
{
    if (m_cards.empty())
        return;
    int x = 0;
    const int spacing = int(std::lround(m_spacing));
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const int share = shareOf(width(), i);
        m_cards[i]->setGeometry(x, 0, share, height());
        x += share + spacing;
    }
}
