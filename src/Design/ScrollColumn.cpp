/*
 * Builds the page's scroll area, its content widget and the two layouts, and hands back the inner
 * one for the caller to fill.
 */
#include "Design/ScrollColumn.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ScrollColumn {

QVBoxLayout* fill(QWidget* page, int bottomMargin, int spacing)
{
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, so the column spans the page.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, bottomMargin);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    // The scroll area turns the content's fill on when it takes it: off again, after.
    content->setAutoFillBackground(false);
    // Becomes the page's own layout, so the page must not have one yet.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    return column;
}

} // namespace ScrollColumn
