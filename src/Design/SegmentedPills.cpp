/*
 * Lays out one checkable button per option and paints the capsules behind them. A click goes to
 * choose(), which records the index, checks the right segment, starts the glide and signals the
 * owner. The pill is never stored as a rectangle of its own: pillRect() mixes the starting
 * rectangle with the chosen segment's current geometry by the glide's value. Setting that value to
 * 1 therefore puts the pill in place at once, whatever the start was. Segments are child widgets,
 * so their labels are drawn over the pill.
 */
#include "Design/SegmentedPills.h"

#include "Design/AnimatedValue.h"
#include "Design/ContinuousShape.h"
#include "Design/Motion.h"
#include "Design/Pressable.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The weight of a label: regular in a filter, semibold in segments.
int labelWeight(const SegmentedPillsStyle& style)
{
    return style.kind == SegmentedPillsStyle::Kind::filter ? QFont::Normal : QFont::DemiBold;
}

// One segment: its label and an optional symbol after it, white on the pill when chosen, ink
// otherwise; a long label shrinks to 80 % of its size before it is cut.
class Segment final : public Pressable {
public:
    static constexpr double symbolSize = 10.5;
    static constexpr double symbolGap = 5;

    Segment(const QString& label, const SegmentedPillsStyle& style)
        : m_label(label)
        , m_padding(style.padding())
        , m_fontSize(style.fontSize)
        , m_weight(labelWeight(style))
    {
        setCheckable(true);
        setAccessibleName(label);
        setFixedHeight(int(std::ceil(style.height)));
        // At full width the label's size hint is ignored, so the row's equal stretch alone shares
        // out the width and a long label gets no more than a short one.
        setSizePolicy(style.fullWidth ? QSizePolicy::Ignored : QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setLabel(const QString& label, const QString& symbol)
    {
        if (label == m_label && symbol == m_symbol)
            return;
        m_label = label;
        m_symbol = symbol;
        setAccessibleName(label);
        // The size hint depends on both label and symbol, so the row has to lay itself out again.
        updateGeometry();
        update();
    }

    double symbolWidth() const { return m_symbol.isEmpty() ? 0 : Symbols::box(symbolSize) + symbolGap; }

    QSize sizeHint() const override
    {
        const int text = Theme::textWidth(m_label, m_fontSize, m_weight);
        return {int(std::ceil(text + symbolWidth() + 2 * m_padding)), height()};
    }

protected:
    QPainterPath hitShape() const override { return ContinuousShape::capsule(QRectF(rect())); }
    void nextCheckState() override {} // the row decides which segment is chosen

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The symbol's share is taken off the right side first, so the shrinking and cutting below
        // measure the text alone.
        QRectF area = QRectF(rect()).adjusted(m_padding, 0, -m_padding - symbolWidth(), 0);
        QFont font = Theme::sans(m_fontSize, m_weight);
        const double natural = QFontMetricsF(font).horizontalAdvance(m_label);
        // A label 100 wide in 90 is drawn at 0.9 of its size; in 60 it stops at 0.8 and the rest
        // is elided. The test for zero keeps an empty label in a too narrow segment from dividing
        // by zero.
        if (natural > area.width() && natural > 0)
            font = Theme::sans(std::max(0.8, area.width() / natural) * m_fontSize, m_weight);
        const QColor ink = isChecked() ? Theme::white() : Theme::ink;
        painter.setFont(font);
        painter.setPen(ink);
        const QString text = QFontMetricsF(font).elidedText(m_label, Qt::ElideRight, area.width());
        if (!m_symbol.isEmpty()) {
            // Text and symbol centred together.
            const double used = QFontMetricsF(font).horizontalAdvance(text) + symbolWidth();
            // With 80 of room for the text, a symbol share of 20 and text 40 wide, 60 is used: the
            // text starts (80 + 20 - 60) / 2 = 20 in and the symbol ends 20 before the far side.
            area.setLeft(area.left() + (area.width() + symbolWidth() - used) / 2);
            area.setWidth(used - symbolWidth());
            const double box = Symbols::box(symbolSize);
            painter.setRenderHint(QPainter::Antialiasing);
            Symbols::paint(painter, QRectF(area.right() + symbolGap, (height() - box) / 2, box, box), m_symbol,
                           symbolSize, ink, QFont::Bold);
        }
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
    }

private:
    QString m_label;
    QString m_symbol;
    double m_padding;
    double m_fontSize;
    int m_weight;
};

QRectF lerp(const QRectF& from, const QRectF& to, double t)
{
    // Not clamped: a value above 1 carries the rectangle past its target.
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()), mix(from.height(), to.height())};
}

} // namespace

SegmentedPills::SegmentedPills(const QStringList& options, int selected, const SegmentedPillsStyle& style,
                               QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_selected(std::clamp(selected, 0, std::max(int(options.size()) - 1, 0)))
    , m_style(style)
    , m_glide(new AnimatedValue(1, this))
{
    const int inset = int(style.inset());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(int(style.spacing()));
    for (int i = 0; i < int(options.size()); ++i) {
        auto* segment = new Segment(options[i], style);
        row->addWidget(segment, style.fullWidth ? 1 : 0);
        m_segments.push_back(segment);
        connect(segment, &QAbstractButton::clicked, this, [this, i] { choose(i); });
    }
    if (!style.fullWidth)
        row->addStretch(0);
    setSizePolicy(style.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    markSelected();
    // Each step of the glide only schedules a repaint; paintEvent() reads the value when it runs.
    connect(m_glide, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize SegmentedPills::sizeHint() const
{
    double width = 2 * m_style.inset();
    for (size_t i = 0; i < m_segments.size(); ++i)
        width += m_segments[i]->sizeHint().width() + (i > 0 ? m_style.spacing() : 0);
    return {int(std::ceil(width)), int(std::ceil(m_style.height + 2 * m_style.inset()))};
}

QSize SegmentedPills::minimumSizeHint() const
{
    if (!m_style.fullWidth)
        return sizeHint();
    // At full width the labels count for nothing here, so the pills can be squeezed until just the
    // insets and gaps remain.
    const double gaps = m_style.spacing() * std::max<int>(int(m_segments.size()) - 1, 0);
    return {int(2 * m_style.inset() + gaps), sizeHint().height()};
}

Pressable* SegmentedPills::segment(int index) const
{
    return index >= 0 && index < int(m_segments.size()) ? m_segments[size_t(index)] : nullptr;
}

QRectF SegmentedPills::segmentRect(int index) const
{
    const Pressable* button = segment(index);
    return button ? QRectF(button->geometry()) : QRectF();
}

QRectF SegmentedPills::pillRect() const
{
    return lerp(m_pillFrom, segmentRect(m_selected), m_glide->value());
}

void SegmentedPills::setOption(int index, const QString& title, const QString& symbol)
{
    // The cast holds because the constructor fills m_segments with Segment objects only. An index
    // out of range gives null and changes nothing.
    auto* button = static_cast<Segment*>(segment(index));
    if (!button)
        return;
    m_options[index] = title;
    button->setLabel(title, symbol);
    updateGeometry();
}

bool SegmentedPills::isGliding() const
{
    return m_glide->isAnimating();
}

void SegmentedPills::setSelectedIndex(int index)
{
    if (index < 0 || index >= int(m_segments.size()) || index == m_selected)
        return;
    m_selected = index;
    // Ends a glide still under way, which would otherwise go on towards the new segment. No signal
    // is sent, as the owner made this choice.
    m_glide->setValue(1);
    markSelected();
    update();
}

void SegmentedPills::choose(int index)
{
    if (index != m_selected) {
        // Must be read before m_selected changes, since pillRect() aims at the selected segment.
        // During a glide this is the pill's place in between: halfway from x 4 to x 84, the next
        // glide starts at 44.
        const QRectF from = pillRect();
        m_selected = index;
        markSelected();
        if (Motion::isEnabled()) {
            m_pillFrom = from;
            m_glide->setValue(0);
            m_glide->animateTo(1, m_style.kind == SegmentedPillsStyle::Kind::filter ? Motion::quickChange()
                                                                                    : Motion::selection());
        } else {
            m_glide->setValue(1);
        }
        update();
    }
    // Sent for a click on the segment already chosen too, so the owner can hear the same index
    // twice in a row.
    Q_EMIT selectionChanged(index);
}

void SegmentedPills::markSelected()
{
    // The segments do not toggle themselves on a click, so this is what moves the check, and with
    // it the white text, to the chosen one.
    for (size_t i = 0; i < m_segments.size(); ++i)
        m_segments[i]->setChecked(int(i) == m_selected);
}

void SegmentedPills::resizeEvent(QResizeEvent*)
{
    // The glide's starting rectangle belongs to the old layout and would be wrong in the new one.
    m_glide->setValue(1); // a new layout puts the pill in place at once
}

void SegmentedPills::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Takes its height from the style, not from the widget, so the capsule stays the same if the
    // widget is made taller.
    const QRectF frame(QPointF(0, 0), QSizeF(width(), m_style.height + 2 * m_style.inset()));
    const bool filter = m_style.kind == SegmentedPillsStyle::Kind::filter;
    painter.fillPath(ContinuousShape::capsule(frame), filter ? Theme::surface : Theme::surfaceMuted);
    if (!filter)
        ContinuousShape::strokeInside(painter, frame, -1, Theme::white(), 1);
    // Without options there is no segment to put a pill under.
    if (segment(m_selected))
        painter.fillPath(ContinuousShape::capsule(pillRect()), filter ? QBrush(Theme::ink) : QBrush(Theme::blackPill()));
}
