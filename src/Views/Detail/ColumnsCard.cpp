/*
 * Fills a glass card with the widgets that `column` returns, with equal stretch and a divider
 * before each but the first: three columns take two dividers. `column` is called only during
 * construction and isn't kept, so it may refer to the caller's locals.
 */
#include "Views/Detail/ColumnsCard.h"

#include "Design/Theme.h"
#include "Views/Detail/Divider.h"

#include <QBoxLayout>

ColumnsCard::ColumnsCard(int count, bool vertical, const std::function<QWidget*(int)>& column, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
    , m_count(count)
    , m_vertical(vertical)
{
    auto* line = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            line->addWidget(new Divider(vertical ? Qt::Horizontal : Qt::Vertical));
        line->addWidget(column(i), 1);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
