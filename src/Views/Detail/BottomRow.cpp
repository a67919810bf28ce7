/*
 * Places two cards without a layout of its own, side by side when wide and stacked when narrow.
 * heightForWidth() and place() must use the same split, gap and rounding, or the row would ask for
 * a height that doesn't fit what it then places. A resize, a new layout width or a layout request
 * from a card places them again.
 */
#include "Views/Detail/BottomRow.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>
#include <cmath>

namespace {

int heightAt(const QWidget* widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

int natural(const QWidget* widget, int width)
{
    // A card's layout knows the height its content needs at a width.
    if (const QLayout* layout = widget->layout(); layout && layout->hasHeightForWidth())
        return layout->totalHeightForWidth(width);
    // The minimum hint is a floor, for a card whose preferred height comes out smaller than its
    // least one.
    return std::max(heightAt(widget, width), widget->minimumSizeHint().height());
}

} // namespace

BottomRow::BottomRow(QWidget* curve, QWidget* figures, DetailLayout layout, QWidget* parent)
    : QWidget(parent)
    , m_curve(curve)
    , m_figures(figures)
    , m_layout(layout)
{
    curve->setParent(this);
    figures->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal BottomRow::curveWidth(qreal width)
{
    // At a width of 954, 940 is left after the gap: the curve gets 540 and the figures 400.
    return (width - gap) * 1.35 / 2.35;
}

void BottomRow::setLayoutWidth(DetailLayout layout)
{
    if (layout.wide() == m_layout.wide() && layout.width == m_layout.width)
        return;
    m_layout = layout;
    updateGeometry();
    place();
}

int BottomRow::heightForWidth(int width) const
{
    if (!m_layout.wide())
        return natural(m_curve, width) + int(gap) + natural(m_figures, width);
    const int curve = int(std::round(curveWidth(width)));
    const int figures = width - curve - int(gap);
    // Side by side, the taller card decides, each being measured at its own width.
    return std::max(natural(m_curve, curve), natural(m_figures, figures));
}

QSize BottomRow::sizeHint() const
{
    const int width = int(std::max<qreal>(m_layout.width, 1));
    return QSize(width, heightForWidth(width));
}

QSize BottomRow::minimumSizeHint() const
{
    // Next to nothing, so the row's own hint doesn't keep the page from getting narrower.
    return QSize(1, 1);
}

bool BottomRow::event(QEvent* event)
{
    // A card whose content changed its size asks here, having no layout above it: the row's own
    // height follows, and the cards are placed again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
        return true;
    }
    return QWidget::event(event);
}

void BottomRow::resizeEvent(QResizeEvent*)
{
    place();
}

void BottomRow::place()
{
    const int width = this->width();
    if (!m_layout.wide()) {
        const int curve = natural(m_curve, width);
        m_curve->setGeometry(0, 0, width, curve);
        m_figures->setGeometry(0, curve + int(gap), width, natural(m_figures, width));
        return;
    }
    const int curve = int(std::round(curveWidth(width)));
    // Both cards take the full height of the row, so their lower edges line up even when one needs
    // less.
    const int height = this->height();
    m_curve->setGeometry(0, 0, curve, height);
    m_figures->setGeometry(curve + int(gap), 0, width - curve - int(gap), height);
}
