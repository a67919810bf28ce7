#include "Design/ListPage.h"

#include "Design/Card.h"
#include "Design/IconCircle.h"
#include "Design/SectionTitle.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ListPage {

namespace {

constexpr qreal titleSize = 30;
constexpr qreal subtitleSize = 14.5;
constexpr qreal emptyTitleSize = 22;
constexpr qreal sentenceSize = 15.5;

} // namespace

QHBoxLayout* header(const QString& plain, const QString& accent, QLabel* subtitle, QWidget* trailing)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(32);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new SectionTitle(plain, accent, titleSize));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    header->addWidget(trailing, 0, Qt::AlignVCenter);
    return header;
}

QLabel* subtitle(const QString& text)
{
    return TextLabel::make(text, Theme::sans(subtitleSize), Theme::inkSecondary);
}

EmptyCard emptyCard(const QString& symbol, const QString& title, const QString& sentence, int minimumHeight,
                    int columnWidth)
{
    EmptyCard empty;
    empty.card = new Card(QMargins(22, 20, 22, 20), 26, Theme::glass);
    empty.card->setMinimumHeight(minimumHeight);
    // The card lays its content out from the leading edge at its natural width: the column takes the
    // whole width so that its pieces are centred in the card, not in the width of the widest one.
    auto* column = new QWidget;
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* body = new QVBoxLayout(column);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    body->addStretch(1);
    body->addWidget(new IconCircle(symbol, 64, 24, Theme::white(), Theme::ink, QFont::Normal), 0, Qt::AlignHCenter);
    empty.title = TextLabel::make(title, Theme::sans(emptyTitleSize), Theme::ink);
    empty.title->setAlignment(Qt::AlignHCenter);
    body->addWidget(empty.title, 0, Qt::AlignHCenter);
    QLabel* text = TextLabel::make(sentence, Theme::sans(sentenceSize), Theme::inkSecondary);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(columnWidth);
    // The sentence takes the width up to its cap before the margins share what is left, evenly.
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addStretch(1);
    line->addWidget(text, 1000);
    line->addStretch(1);
    body->addLayout(line);
    body->addStretch(1);
    empty.card->content()->addWidget(column);
    return empty;
}

void discard(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace ListPage
