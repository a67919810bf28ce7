/*
 * Keeps the orb's look, a centre painter, the chips and an optional centre widget, and draws them
 * on the canvas. The setters for painted parts store their value and ask for a repaint;
 * paintStage() then draws the centre first and the chips over it, in list order. The centre widget
 * is a real child, so it is positioned when set and again on each resize instead of being painted.
 */
#include "Views/Disk/DiskStage.h"

#include "Design/Theme.h"
#include "Design/StageCanvas.h"

#include <QPainter>

#include <cmath>
#include <numbers>

DiskStage::DiskStage(QWidget* parent)
    : OrbStageCanvas(parent)
{
    orbLook().glow = OrbPainter::Glow::lilac;
}

void DiskStage::setOrb(double progress, std::optional<std::vector<OrbPainter::Segment>> segments)
{
    orbLook().progress = progress;
    orbLook().segments = std::move(segments);
    update();
}

void DiskStage::setLook(bool warm, OrbPainter::Glow glow)
{
    orbLook().warm = warm;
    orbLook().glow = glow;
    update();
}

void DiskStage::setCentre(Centre centre)
{
    m_centre = std::move(centre);
    update();
}

// Reparenting makes the stage the widget's owner. The offset is in canvas units, so it scales with
// the canvas.
void DiskStage::setCentreWidget(QWidget* widget, qreal offsetY)
{
    m_centreWidget = widget;
    m_centreOffset = offsetY;
    if (widget)
        widget->setParent(this);
    placeCentreWidget();
}

void DiskStage::setChips(std::vector<Chip> chips)
{
    m_chips = std::move(chips);
    update();
}

QRectF DiskStage::chipRect(const Chip& chip)
{
    const QSizeF size = FloatingChip::chipSize(chip.text, chip.size, chip.leading);
    return QRectF(QPointF(StageCanvas::spotX(chip.spot.x(), chip.maxRight, size.width()), chip.spot.y()), size);
}

// The cosine is subtracted because y grows downwards: 0 is the top, 0.25 the rightmost point and
// 0.5 the bottom.
QPointF DiskStage::ringPoint(double fraction)
{
    const double radius = OrbPainter::ringDiameter(StageCanvas::orbSize) / 2;
    const QPointF centre = StageCanvas::orbOrigin + QPointF(StageCanvas::orbSize / 2, StageCanvas::orbSize / 2);
    const double angle = 2 * std::numbers::pi * fraction;
    return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

void DiskStage::resizeEvent(QResizeEvent* event)
{
    OrbStageCanvas::resizeEvent(event);
    placeCentreWidget();
}

void DiskStage::placeCentreWidget()
{
    if (!m_centreWidget)
        return;
    const QPointF centre = toWidget(StageCanvas::orbOrigin + QPointF(StageCanvas::orbSize / 2, StageCanvas::orbSize / 2 + m_centreOffset));
    // Only the centre follows the canvas scale; the widget keeps its own size hint.
    const QSize size = m_centreWidget->sizeHint();
    m_centreWidget->resize(size);
    m_centreWidget->move(int(std::lround(centre.x() - size.width() / 2.0)), int(std::lround(centre.y() - size.height() / 2.0)));
}

void DiskStage::paintStage(QPainter& painter, const QRectF& orb)
{
    if (m_centre)
        m_centre(painter, orb);
    for (const Chip& chip : m_chips) {
        const QRectF place = chipRect(chip);
        FloatingChip::paint(painter, place.center(), chip.text, chip.size, chip.ink, chip.fill, chip.rotation,
                            chip.leading);
    }
}
