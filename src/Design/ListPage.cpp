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
                    std::optional<int> sentenceWidth)
{
    EmptyCard empty;
    empty.card = new Card(QMargins(22, 20, 22, 20), 26, Theme::glass);
    empty.card->setMinimumHeight(minimumHeight);
    auto* body = empty.card->content();
    body->setSpacing(10);
    body->addStretch(1);
    body->addWidget(new IconCircle(symbol, 64, 24, Theme::white(), Theme::ink, QFont::Normal), 0, Qt::AlignHCenter);
    empty.title = TextLabel::make(title, Theme::sans(emptyTitleSize), Theme::ink);
    body->addWidget(empty.title, 0, Qt::AlignHCenter);
    QLabel* text = TextLabel::make(sentence, Theme::sans(sentenceSize), Theme::inkSecondary);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    if (sentenceWidth) {
        text->setMaximumWidth(*sentenceWidth);
        body->addWidget(text, 0, Qt::AlignHCenter);
    } else {
        body->addWidget(text);
    }
    body->addStretch(1);
    return empty;
}

void discard(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace ListPage
