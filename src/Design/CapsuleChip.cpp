/*
 * Measures and paints capsules, and cross-fades from one text to the next. An animated setText
 * keeps the old text and the width on show, then runs a progress value from 0 to 1, and each step
 * asks for layout and paint again and tells the host. The size hint and the paint event both read
 * shownWidth(), so the capsule and the room it asks for move together. A null previous text means
 * that no change is under way.
 */
#include "Design/CapsuleChip.h"

#include "Design/AnimatedValue.h"
#include "Design/ContinuousShape.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

CapsuleChip::Style CapsuleChip::rowChip(const QColor& fill, const QColor& ink)
{
    Style style;
    style.fill = fill;
    style.ink = ink;
    style.font = Theme::sans(12.5, QFont::DemiBold);
    return style;
}

CapsuleChip::Style CapsuleChip::unusedBadge()
{
    // symbolBox stays 0 here, so the symbol takes its own natural box.
    Style style;
    style.fill = Theme::violetSoft;
    style.ink = Theme::violetInk;
    style.font = Theme::numberFont(11.5, QFont::DemiBold);
    style.height = 20;
    style.leadingPadding = style.trailingPadding = 8;
    style.symbol = QStringLiteral("moon.zzz.fill");
    style.symbolSize = 9;
    style.symbolWeight = QFont::DemiBold;
    return style;
}

CapsuleChip::Style CapsuleChip::throttleBadge()
{
    // Height, padding, symbol size and weight come from the idle badge, so a change there shows
    // here too.
    Style style = unusedBadge();
    style.fill = Theme::okSoft;
    style.ink = Theme::okInk;
    style.font = Theme::sans(11.5, QFont::DemiBold);
    style.symbol = QStringLiteral("tortoise.fill");
    return style;
}

CapsuleChip::Style CapsuleChip::freedChip()
{
    Style style;
    style.fill = Theme::okSoft;
    style.ink = Theme::okInk;
    style.font = Theme::numberFont(13, QFont::DemiBold);
    style.height = 28;
    style.leadingPadding = 6;
    style.trailingPadding = 12;
    style.symbol = QStringLiteral("checkmark");
    style.symbolSize = 9;
    style.symbolWeight = QFont::Black;
    style.symbolBox = 16;
    style.spacing = 6;
    return style;
}

CapsuleChip::CapsuleChip(const Style& style, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleChip::setText(const QString& text, const Animation* animation)
{
    if (text == m_text)
        return;
    const QSize before = sizeHint();
    // An animation without length is treated like none, and the text changes at once.
    if (animation && animation->duration() > 0) {
        // A change that comes mid-way starts from the width on show, out of the text that dominates.
        m_fromWidth = shownWidth();
        // Both the start width and the old text must be taken before m_text changes, since
        // shownWidth() measures m_text.
        m_previous = m_text;
        // Made at the first animated change and used again for later ones, so the signal is
        // connected only once. The chip is its parent and deletes it.
        if (!m_change) {
            m_change = new AnimatedValue(1, this);
            connect(m_change, &AnimatedValue::valueChanged, this, [this](double progress) {
                // The first value at or past 1 ends the fade, even if the animation still runs:
                // without a previous text, changeProgress() gives 1.
                if (progress >= 1)
                    m_previous.clear();
                updateGeometry();
                update();
                Q_EMIT widthChanging();
            });
        }
        m_text = text;
        // Back to 0 first, because animateTo starts from the current value, which is 1 after a
        // finished change.
        m_change->setValue(0);
        m_change->animateTo(1, *animation);
    } else {
        // Stops a fade still running, so that its later steps do not go on announcing widths.
        if (m_change)
            m_change->setValue(1);
        m_previous.clear();
        m_text = text;
    }
    // At the start of a fade the hint is normally still the old width, so the layout is asked
    // again only as the steps come.
    if (sizeHint() != before)
        updateGeometry();
    update();
}

double CapsuleChip::changeProgress() const
{
    return m_previous.isNull() || !m_change ? 1.0 : m_change->value();
}

qreal CapsuleChip::shownWidth() const
{
    const qreal target = chipSize(m_style, m_text).width();
    const double progress = changeProgress();
    // From 80 to 120 at a progress of 0.25 the capsule is 90 wide. At 1 the start width is
    // ignored, so an old one left there does no harm.
    return progress >= 1 ? target : m_fromWidth + (target - m_fromWidth) * progress;
}

void CapsuleChip::setStyle(const Style& style)
{
    m_style = style;
    updateGeometry();
    update();
}

namespace {

// Shared by the measuring and the painting, so the text starts where chipSize left room for it.
qreal symbolBox(const CapsuleChip::Style& style)
{
    if (style.symbol.isEmpty())
        return 0;
    return style.symbolBox > 0 ? style.symbolBox : Symbols::box(style.symbolSize);
}

} // namespace

QSizeF CapsuleChip::chipSize(const Style& style, const QString& text)
{
    // A text 50 wide makes a row chip of 12 + 12 + 50 = 74, and a freed chip of 6 + 12 + 50 + 16 +
    // 6 = 90.
    qreal width = style.leadingPadding + style.trailingPadding + QFontMetricsF(style.font).horizontalAdvance(text);
    if (!style.symbol.isEmpty())
        width += symbolBox(style) + style.spacing;
    return {width, style.height};
}

namespace {

// The capsule and its symbol; returns where the text starts.
qreal paintCapsule(QPainter& painter, const QRectF& frame, const CapsuleChip::Style& style)
{
    painter.fillPath(ContinuousShape::capsule(frame), style.fill);
    qreal x = frame.left() + style.leadingPadding;
    if (!style.symbol.isEmpty()) {
        const qreal box = symbolBox(style);
        Symbols::paint(painter, QRectF(x, frame.center().y() - box / 2, box, box), style.symbol, style.symbolSize,
                       style.ink, style.symbolWeight);
        x += box + style.spacing;
    }
    return x;
}

void paintText(QPainter& painter, const QRectF& frame, qreal x, const CapsuleChip::Style& style, const QString& text)
{
    painter.setPen(style.ink);
    painter.setFont(style.font);
    // The box may be narrower than the text while the capsule grows, hence the floor at 0 and the
    // flag that lets the text run on. Any cutting is left to the caller's clip.
    painter.drawText(QRectF(x, frame.top(), std::max<qreal>(0, frame.right() - x), frame.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
}

} // namespace

void CapsuleChip::paint(QPainter& painter, const QRectF& frame, const Style& style, const QString& text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintText(painter, frame, paintCapsule(painter, frame, style), style, text);
    painter.restore();
}

QSize CapsuleChip::sizeHint() const
{
    return {int(std::ceil(shownWidth())), int(std::ceil(m_style.height))};
}

void CapsuleChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Takes the width of the moment and not the widget's, which is rounded up and may lag behind,
    // and centres the capsule if the widget is taller.
    const QRectF frame(0, (height() - m_style.height) / 2, shownWidth(), m_style.height);
    const double progress = changeProgress();
    if (progress >= 1) {
        paint(painter, frame, m_style, m_text);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal x = paintCapsule(painter, frame, m_style);
    // The capsule's end cuts what of the wider text does not fit yet, or any more.
    painter.setClipPath(ContinuousShape::capsule(frame));
    // Set only after the capsule and symbol are drawn, so those stay solid while the texts fade:
    // at 0.25 the old text has 0.75 and the new one 0.25.
    painter.setOpacity(1 - progress);
    paintText(painter, frame, x, m_style, m_previous);
    painter.setOpacity(progress);
    paintText(painter, frame, x, m_style, m_text);
}
