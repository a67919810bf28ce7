#pragma once

#include <QString>

class Card;
class QHBoxLayout;
class QLabel;
class QWidget;

// The pieces the list screens (journal, notices) share: a header of a serif title over its subtitle
// with one control at the far end, the card shown when the list is empty, and the removal of a widget
// that may be removed from inside its own button's click.
namespace ListPage {

// The title over the subtitle, 2 pt apart, taking the row's width; `trailing` centred on the right,
// 32 pt away.
[[nodiscard]] QHBoxLayout* header(const QString& plain, const QString& accent, QLabel* subtitle, QWidget* trailing);
// A subtitle in sans 14.5, secondary ink.
[[nodiscard]] QLabel* subtitle(const QString& text);

struct EmptyCard {
    Card* card = nullptr;
    QLabel* title = nullptr;
};
// The glass card of an empty list, as wide as it is offered: the symbol in a white circle, a title and
// a sentence whose lines are centred, the three in a column at most `columnWidth` wide, centred in the
// card and in the middle of at least `minimumHeight`.
[[nodiscard]] EmptyCard emptyCard(const QString& symbol, const QString& title, const QString& sentence,
                                  int minimumHeight, int columnWidth = 480);

// Hides the widget, takes it out of its parent and deletes it once the event under way is over.
void discard(QWidget* widget);

} // namespace ListPage
