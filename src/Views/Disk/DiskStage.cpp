#include "Views/Disk/DiskStage.h"

#include "Design/OrbReveal.h"
#include "Design/Theme.h"
#include "Views/Lighten/StageCanvas.h"

#include <QPainter>

#include <cmath>
#include <numbers>

DiskStage::DiskStage(QWidget* parent)
    : QWidget(parent)
    , m_reveal(new OrbReveal(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_orb.glow = OrbPainter::Glow::lilac;
    m_orb.reveal = m_reveal->value();
    connect(m_reveal, &OrbReveal::changed, this, [this](double reveal) {
        m_orb.reveal = reveal;
        update();
    });
}

void DiskStage::setOrb(double progress, std::optional<std::vector<OrbPainter::Segment>> segments)
{
    m_orb.progress = progress;
    m_orb.segments = std::move(segments);
    update();
}

void DiskStage::setLook(bool warm, OrbPainter::Glow glow)
{
    m_orb.warm = warm;
    m_orb.glow = glow;
    update();
}

void DiskStage::setCentre(Centre centre)
{
    m_centre = std::move(centre);
    update();
}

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

qreal DiskStage::scale() const
{
    return StageCanvas::scale(width());
}

QRectF DiskStage::stageRect() const
{
    const qreal s = scale();
    return QRectF((width() - StageCanvas::width * s) / 2, 0, StageCanvas::width * s, StageCanvas::height * s);
}

QPointF DiskStage::toWidget(QPointF stagePoint) const
{
    return stageRect().topLeft() + stagePoint * scale();
}

QRectF DiskStage::chipRect(const Chip& chip)
{
    const QSizeF size = FloatingChip::chipSize(chip.text, chip.size, chip.leading);
    return QRectF(QPointF(StageCanvas::spotX(chip.spot.x(), chip.maxRight, size.width()), chip.spot.y()), size);
}

QPointF DiskStage::ringPoint(double fraction)
{
    const double radius = OrbPainter::ringDiameter(StageCanvas::orbSize) / 2;
    const QPointF centre = StageCanvas::orbOrigin + QPointF(StageCanvas::orbSize / 2, StageCanvas::orbSize / 2);
    const double angle = 2 * std::numbers::pi * fraction;
    return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

int DiskStage::heightForWidth(int width) const
{
    return int(std::ceil(StageCanvas::height * StageCanvas::scale(width)));
}

QSize DiskStage::sizeHint() const
{
    return QSize(int(StageCanvas::width), int(StageCanvas::height));
}

void DiskStage::resizeEvent(QResizeEvent*)
{
    placeCentreWidget();
}

void DiskStage::showEvent(QShowEvent*)
{
    m_reveal->shown();
}

void DiskStage::placeCentreWidget()
{
    if (!m_centreWidget)
        return;
    const QPointF centre = toWidget(StageCanvas::orbOrigin + QPointF(StageCanvas::orbSize / 2, StageCanvas::orbSize / 2 + m_centreOffset));
    const QSize size = m_centreWidget->sizeHint();
    m_centreWidget->resize(size);
    m_centreWidget->move(int(std::lround(centre.x() - size.width() / 2.0)), int(std::lround(centre.y() - size.height() / 2.0)));
}

void DiskStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF stage = stageRect();
    painter.translate(stage.topLeft());
    painter.scale(scale(), scale());
    const QRectF orb(StageCanvas::orbOrigin, QSizeF(StageCanvas::orbSize, StageCanvas::orbSize));
    m_orb.paint(painter, orb);
    if (m_centre)
        m_centre(painter, orb);
    for (const Chip& chip : m_chips) {
        const QRectF place = chipRect(chip);
        FloatingChip::paint(painter, place.center(), chip.text, chip.size, chip.ink, chip.fill, chip.rotation,
                            chip.leading);
    }
}
