#include "Design/OrbStageCanvas.h"

#include "Design/Exposed.h"
#include "Design/OrbReveal.h"
#include "Design/StageCanvas.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

OrbStageCanvas::Centre OrbStageCanvas::figureOver(const QString& figure, const QString& caption, const QFont& captionFont)
{
    return [figure, caption, captionFont](QPainter& painter, const QRectF& orb) {
        QFont figureFont = Theme::numberFont(46, QFont::DemiBold);
        figureFont.setLetterSpacing(QFont::AbsoluteSpacing, -2);
        const qreal figureHeight = QFontMetricsF(figureFont).height();
        const qreal captionHeight = QFontMetricsF(captionFont).height();
        const qreal top = orb.center().y() - (figureHeight + 4 + captionHeight) / 2;
        if (!Exposed::touches(painter, QRectF(orb.left(), top, orb.width(), figureHeight + 4 + captionHeight)))
            return;
        painter.save();
        painter.setFont(figureFont);
        painter.setPen(Theme::ink);
        painter.drawText(QRectF(orb.left(), top, orb.width(), figureHeight), Qt::AlignCenter, figure);
        painter.setFont(captionFont);
        painter.setPen(Theme::inkSecondary);
        painter.drawText(QRectF(orb.left(), top + figureHeight + 4, orb.width(), captionHeight), Qt::AlignCenter, caption);
        painter.restore();
    };
}

QRectF OrbStageCanvas::orbFrame()
{
    return {StageCanvas::orbOrigin, QSizeF(StageCanvas::orbSize, StageCanvas::orbSize)};
}

OrbStageCanvas::OrbStageCanvas(QWidget* parent)
    : QWidget(parent)
    , m_reveal(new OrbReveal(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_orb.reveal = m_reveal->value();
    connect(m_reveal, &OrbReveal::changed, this, [this](double reveal) {
        m_orb.reveal = reveal;
        update();
    });
}

qreal OrbStageCanvas::scale() const
{
    return StageCanvas::scale(width());
}

QRectF OrbStageCanvas::stageRect() const
{
    const qreal s = scale();
    return {(width() - StageCanvas::width * s) / 2, 0, StageCanvas::width * s, StageCanvas::height * s};
}

QPointF OrbStageCanvas::toWidget(QPointF stagePoint) const
{
    return stageRect().topLeft() + stagePoint * scale();
}

QRect OrbStageCanvas::toWidget(const QRectF& stageRect) const
{
    return QRectF(toWidget(stageRect.topLeft()), stageRect.size() * scale()).toAlignedRect();
}

int OrbStageCanvas::heightForWidth(int width) const
{
    return int(std::ceil(StageCanvas::height * StageCanvas::scale(width)));
}

QSize OrbStageCanvas::sizeHint() const
{
    return {int(StageCanvas::width), int(StageCanvas::height)};
}

void OrbStageCanvas::moveRing(double progress, bool atRest)
{
    m_orb.progress = progress;
    const QRectF orb = orbFrame();
    // The ratio of the last paint: asking the widget's screen at every animation tick costs more
    // than the check saves.
    const double travel = m_orb.progressTravel(orb, m_ringShown, progress) * m_deviceScale;
    if (travel == 0 || (travel < seenTravel - 1e-6 && !atRest))
        return;
    const QRectF sweep = m_orb.progressSweep(orb, m_ringShown, progress);
    m_ringShown = progress;
    update(toWidget(sweep));
}

double OrbStageCanvas::ringStep() const
{
    return seenTravel / (std::numbers::pi * OrbPainter::ringDiameter(StageCanvas::orbSize) * m_deviceScale);
}

void OrbStageCanvas::updateOrb()
{
    update(toWidget(orbFrame()));
}

void OrbStageCanvas::showEvent(QShowEvent*)
{
    m_reveal->shown();
}

void OrbStageCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The arc's travel repaints a small patch: clipped to it, the pieces out of reach skip drawing.
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF stage = stageRect();
    painter.translate(stage.topLeft());
    painter.scale(scale(), scale());
    const QRectF orb = orbFrame();
    m_ringShown = m_orb.progress;
    m_deviceScale = scale() * devicePixelRatioF();
    m_orb.paint(painter, orb);
    paintStage(painter, orb);
}
