/*
 * Styles an area's vertical scroll bar through a style sheet computed once per call from the theme
 * colour, so a later colour change needs another call.
 */
#include "Design/ScrollIndicator.h"

#include "Design/Theme.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace ScrollIndicator {

namespace {

constexpr double thumbOpacity = 0.32;

} // namespace

void apply(QAbstractScrollArea* area, int inset)
{
    QColor thumb = Theme::inkTertiary;
    thumb.setAlphaF(float(thumbOpacity));
    const QString rgba = QStringLiteral("rgba(%1, %2, %3, %4)")
                             .arg(thumb.red())
                             .arg(thumb.green())
                             .arg(thumb.blue())
                             .arg(thumb.alpha());
    // Each arg() fills the lowest number left, so the calls follow the placeholders' order, and %2
    // takes the inset at both ends. The right margin is 9 - 6 = 3 px, leaving a 6 px thumb whose 3
    // px radius rounds it into a capsule.
    area->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; border: none; width: %1px; margin: %2px %3px %2px 0px; }"
                       "QScrollBar::handle:vertical { background: %4; border-radius: %5px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; border: none; background: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(width)
            .arg(inset)
            .arg(width - thumbWidth)
            .arg(rgba)
            .arg(thumbWidth / 2));
}

} // namespace ScrollIndicator
