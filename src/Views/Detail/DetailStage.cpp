#include "Views/Detail/DetailStage.h"

#include "Design/FloatingChip.h"
#include "Design/IconCircle.h"
#include "Design/IconShadow.h"
#include "Design/Theme.h"
#include "Views/Detail/DetailLayout.h"
#include "Design/StageCanvas.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr QPointF leftTopSpot{0, 36};
constexpr qreal leftTopFrame = 266;
constexpr QPointF leftBottomSpot{0, 116};
constexpr qreal leftBottomFrame = 252;
constexpr QPointF memorySpot{432, 30};
constexpr QPointF stateSpot{446, 112};
constexpr qreal memoryDot = 22;
constexpr IconShadow::Style iconShadow{Theme::stageIconShadowOpacity, 14, {0, 26}};

FloatingChip::Leading memoryDotLeading(bool warm)
{
    return {QSizeF(memoryDot, memoryDot), [warm](QPainter& painter, const QRectF& frame) {
                QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
                gradient.setColorAt(0, warm ? Theme::peach : Theme::gradientStart);
                gradient.setColorAt(1, warm ? Theme::rose : Theme::gradientEnd);
                painter.setPen(Qt::NoPen);
                painter.setBrush(gradient);
                painter.drawEllipse(frame);
            }};
}

// A chip laid in a frame starting at `spot`, against the frame's trailing edge.
QPointF trailingIn(QPointF spot, qreal frame, const QSizeF& chip)
{
    return QPointF(spot.x() + frame - chip.width() / 2, spot.y() + chip.height() / 2);
}

QPointF leadingAt(QPointF spot, const QSizeF& chip)
{
    return QPointF(spot.x() + chip.width() / 2, spot.y() + chip.height() / 2);
}

} // namespace

DetailStage::DetailStage(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DetailStage::set(StageGlow glow, const StageChips& chips, const DetailIcon& icon)
{
    if (glow == m_glow && chips == m_chips && icon == m_icon)
        return;
    m_glow = glow;
    m_chips = chips;
    m_icon = icon;
    update();
    // The glow reaches past the stage, onto the hero behind it.
    if (parentWidget())
        parentWidget()->update();
}

qreal DetailStage::scale() const
{
    return StageCanvas::scale(width());
}

QPointF DetailStage::leftTopCenter(const QString& text)
{
    return trailingIn(leftTopSpot, leftTopFrame, FloatingChip::chipSize(text, FloatingChip::Size::medium));
}

QPointF DetailStage::leftBottomCenter(const QString& text)
{
    return trailingIn(leftBottomSpot, leftBottomFrame, FloatingChip::chipSize(text, FloatingChip::Size::medium));
}

QPointF DetailStage::memoryCenter(const QString& text)
{
    return leadingAt(memorySpot, FloatingChip::chipSize(text, FloatingChip::Size::large, memoryDotLeading(false)));
}

QPointF DetailStage::stateCenter(const QString& text)
{
    return leadingAt(stateSpot, FloatingChip::chipSize(text, FloatingChip::Size::medium));
}

QRectF DetailStage::canvasRect() const
{
    const qreal s = scale();
    const qreal top = width() < DetailLayout::wideFrom ? narrowTop : 0;
    return QRectF((width() - StageCanvas::width * s) / 2, top, StageCanvas::width * s, canvasHeight * s);
}

int DetailStage::heightForWidth(int width) const
{
    const qreal top = width < DetailLayout::wideFrom ? narrowTop : 0;
    return int(std::ceil(top + canvasHeight * StageCanvas::scale(width)));
}

QSize DetailStage::sizeHint() const
{
    return QSize(int(StageCanvas::width), int(canvasHeight));
}

void DetailStage::paintGlow(QPainter& painter, const QWidget* host) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QPointF(mapTo(host, QPoint(0, 0))) + canvasRect().topLeft());
    painter.scale(scale(), scale());
    StageGlows::paint(painter, glowRect, m_glow);
    painter.restore();
}

void DetailStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(canvasRect().topLeft());
    painter.scale(scale(), scale());

    if (m_icon.kind == DetailIcon::Kind::app) {
        IconShadow::paint(painter, iconRect, m_icon.icon, m_icon.placeholder, iconShadow, iconShadow.offset);
        AppIconView::paint(painter, iconRect, m_icon.icon, m_icon.placeholder);
    } else if (!m_icon.icon.isNull()) {
        IconShadow::paint(painter, iconRect, m_icon.icon, AppIconView::Placeholder::app, iconShadow, iconShadow.offset);
        m_icon.icon.paint(&painter, iconRect.toRect());
    } else {
        const QRectF circle(iconRect.center() - QPointF(fallbackCircle / 2, fallbackCircle / 2),
                            QSizeF(fallbackCircle, fallbackCircle));
        IconCircle::paint(painter, circle, m_icon.symbol, fallbackSymbol, Theme::fallbackIconFill, Theme::lavenderInk,
                          QFont::Normal);
    }

    using Size = FloatingChip::Size;
    if (m_chips.leftTop)
        FloatingChip::paint(painter, leftTopCenter(*m_chips.leftTop), *m_chips.leftTop, Size::medium, Theme::ink,
                            Theme::chipFill, -5);
    if (m_chips.leftBottom)
        FloatingChip::paint(painter, leftBottomCenter(*m_chips.leftBottom), *m_chips.leftBottom, Size::medium,
                            Theme::ink, Theme::chipFill, 3);
    if (m_chips.memory)
        FloatingChip::paint(painter, memoryCenter(*m_chips.memory), *m_chips.memory, Size::large, Theme::ink,
                            Theme::chipFill, 5, memoryDotLeading(m_chips.memoryWarm));
    if (m_chips.state)
        FloatingChip::paint(painter, stateCenter(m_chips.state->text), m_chips.state->text, Size::medium,
                            m_chips.state->ink, m_chips.state->fill, -3);
}
