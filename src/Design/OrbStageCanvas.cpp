#include "Design/OrbStageCanvas.h"

#include "Design/Exposed.h"
#include "Design/LineText.h"
#include "Design/OrbReveal.h"
#include "Design/Overhang.h"
#include "Design/StageCanvas.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// The part of a stage's picture that lies past the stage's edges: the stage paints the whole canvas
// here, clipped to the outside of its own rectangle, which it paints itself.
class Spill final : public Overhang {
public:
    Spill(QWidget* stage, std::function<void(QPainter&)> paint)
        : Overhang(stage, QMargins())
        , m_paint(std::move(paint))
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QRect own = targetRect();
        QPainter painter(this);
        // Clipped to the patch asked for as well: the header's pulse over the glow repaints a few
        // pixels many times a second, and the pieces of the canvas out of reach then skip drawing.
        painter.setClipRegion(event->region().subtracted(own));
        painter.translate(own.topLeft());
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

} // namespace

OrbStageCanvas::Centre OrbStageCanvas::figureOver(const QString& figure, const QString& caption, const QFont& captionFont)
{
    // Measured once: the centre is painted again at every step of the ring, mostly to find it out of reach.
    QFont figureFont = Theme::numberFont(46, QFont::DemiBold);
    figureFont.setLetterSpacing(QFont::AbsoluteSpacing, -2);
    const qreal figureHeight = QFontMetricsF(figureFont).height();
    const qreal captionHeight = QFontMetricsF(captionFont).height();
    return [figure, caption, captionFont, figureFont, figureHeight, captionHeight](QPainter& painter, const QRectF& orb) {
        const qreal top = orb.center().y() - (figureHeight + 4 + captionHeight) / 2;
        if (!Exposed::touches(painter, QRectF(orb.left(), top, orb.width(), figureHeight + 4 + captionHeight)))
            return;
        painter.save();
        painter.setFont(figureFont);
        painter.setPen(Theme::ink);
        LineText::draw(painter, QRectF(orb.left(), top, orb.width(), figureHeight), LineText::Across::centre, figure);
        painter.setFont(captionFont);
        painter.setPen(Theme::inkSecondary);
        LineText::draw(painter, QRectF(orb.left(), top + figureHeight + 4, orb.width(), captionHeight),
                       LineText::Across::centre, caption);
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
    placeSpill();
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
    placeSpill();
    m_reveal->shown();
}

OrbStageCanvas::~OrbStageCanvas()
{
    // The spill lives in the host and paints through this stage: it goes first.
    delete m_spill.data();
}

void OrbStageCanvas::placeSpill()
{
    // A widget paints only inside itself: the glow and the disc's shadow, which reach past the
    // canvas, would end in hard straight edges at the stage's top and bottom.
    if (!m_spill && parentWidget())
        m_spill = new Spill(this, [this](QPainter& painter) { paintCanvas(painter); });
    if (m_spill)
        m_spill->setMargins(spillMargins());
}

void OrbStageCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSpill();
}

QMargins OrbStageCanvas::spillMargins() const
{
    const int reach = OrbPainter::overflow(StageCanvas::orbSize);
    const QRectF painted = QRectF(toWidget(orbFrame().topLeft()), orbFrame().size() * scale())
                               .adjusted(-reach * scale(), -reach * scale(), reach * scale(), reach * scale());
    return {std::max(0, int(std::ceil(-painted.left()))), std::max(0, int(std::ceil(-painted.top()))),
            std::max(0, int(std::ceil(painted.right() - width()))), std::max(0, int(std::ceil(painted.bottom() - height())))};
}

void OrbStageCanvas::paintCanvas(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF stage = stageRect();
    painter.translate(stage.topLeft());
    painter.scale(scale(), scale());
    const QRectF orb = orbFrame();
    m_orb.paint(painter, orb);
    paintStage(painter, orb);
}

void OrbStageCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The arc's travel repaints a small patch: clipped to it, the pieces out of reach skip drawing.
    painter.setClipRegion(event->region());
    m_ringShown = m_orb.progress;
    m_deviceScale = scale() * devicePixelRatioF();
    paintCanvas(painter);
    // The still layers the spill shows change with the glow alone.
    if (m_spill && m_orb.glow != m_spillGlow) {
        m_spillGlow = m_orb.glow;
        m_spill->update();
    }
}
