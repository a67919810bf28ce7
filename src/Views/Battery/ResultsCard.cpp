/*
 * Mirrors the advisor's results as rows inside a card. The constructor builds the frame and header
 * once, and rebuild alone fills the list, at the start and on resultsChanged. m_shown keeps the
 * results the present rows were made from, while a row's undo request goes straight to the advisor
 * without touching the list here.
 */
#include "Views/Battery/ResultsCard.h"

#include "Design/Card.h"
#include "Design/Hairline.h"
#include "Design/IconCircle.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Battery/ResultRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Above and below each line.
constexpr int rowPadding = 10;

} // namespace

ResultsCard::ResultsCard(BatteryAdvisor& advisor, QWidget* parent)
    : QWidget(parent)
    , m_advisor(advisor)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(QMargins(22, 20, 22, 12), 26, Theme::glass);
    outer->addWidget(card);
    QVBoxLayout* column = card->content();
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->setContentsMargins(0, 0, 0, 6);
    header->addWidget(new IconCircle(QStringLiteral("checkmark"), 30, 13, Theme::okSoft, Theme::okInk, QFont::Bold));
    header->addWidget(TextLabel::make(QStringLiteral("Ce qui a été fait"), Theme::sans(20), Theme::ink), 1);
    column->addLayout(header);
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    column->addLayout(m_list);
    connect(&m_advisor, &BatteryAdvisor::resultsChanged, this, &ResultsCard::rebuild);
    rebuild();
}

void ResultsCard::rebuild()
{
    // An unchanged list keeps its rows, so a button is not replaced under the pointer for nothing.
    if (m_shown == m_advisor.results())
        return;
    m_shown = m_advisor.results();
    // A row may go from inside its own button's click: it is deleted once that click is over.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, because deleteLater leaves the widget alive until control returns to
            // the event loop. The row goes with its box, which is its parent.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // These pointers own nothing and would dangle once the old boxes are deleted.
    m_rows.clear();
    for (const BatteryAdvisor::Result& result : m_shown) {
        m_list->addWidget(new Hairline(Theme::divider));
        auto* row = new ResultRow(result);
        connect(row, &ResultRow::undoRequested, &m_advisor, qOverload<const QString&>(&BatteryAdvisor::undo));
        auto* box = new QWidget;
        auto* padded = new QVBoxLayout(box);
        padded->setContentsMargins(0, rowPadding, 0, rowPadding);
        padded->addWidget(row);
        m_list->addWidget(box);
        m_rows.push_back(row);
    }
}
