/*
 * Shows a row of pills with one chosen, marked by a dark capsule that glides between them. The bar
 * paints its background and the capsule, and the pills are child widgets that draw just their
 * labels on top. A click goes through choose(), which animates and emits a signal, while
 * setSelectedIndex() moves the mark at once and emits nothing. The capsule's place is computed
 * from the starting rectangle, the chosen pill's current geometry and the glide's progress.
 */
#include "Design/FilterBar.h"

#include "Design/AnimatedValue.h"
#include "Design/ContinuousShape.h"
#include "Design/Motion.h"
#include "Design/Pressable.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Its checked state affects the label's colour; the dark shape behind it belongs to the bar.
class FilterPill final : public Pressable {
public:
    explicit FilterPill(const QString& label)
        : m_label(label)
    {
        setCheckable(true);
        setAccessibleName(label);
        setText(label);
        setFixedSize(sizeHint());
    }

    QSize sizeHint() const override
    {
        return {Theme::textWidth(m_label, FilterBar::fontSize, QFont::Normal) + int(2 * FilterBar::pillPadding),
                int(FilterBar::pillHeight)};
    }

protected:
    QPainterPath hitShape() const override { return ContinuousShape::capsule(QRectF(rect())); }
    // Without this, clicking the chosen pill would uncheck it and leave its label dark on the dark
    // capsule.
    void nextCheckState() override {} // the bar decides which pill is chosen

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(Theme::sans(FilterBar::fontSize));
        painter.setPen(isChecked() ? Theme::white() : Theme::ink);
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, m_label);
    }

private:
    QString m_label;
};

// Mixes position and size alike: at t = 0.25, an x going from 0 to 80 is 20.
QRectF lerp(const QRectF& from, const QRectF& to, double t)
{
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()), mix(from.height(), to.height())};
}

} // namespace

// An index out of range is pulled in: 5 with three labels becomes 2. The inner maximum keeps the
// upper bound at 0 for an empty list, since clamping needs ordered bounds.
FilterBar::FilterBar(const QStringList& labels, int selected, QWidget* parent)
    : QWidget(parent)
    , m_selected(std::clamp(selected, 0, std::max(int(labels.size()) - 1, 0)))
    , m_glide(new AnimatedValue(1, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
    row->setSpacing(0);
    for (int i = 0; i < int(labels.size()); ++i) {
        auto* pill = new FilterPill(labels[i]);
        row->addWidget(pill);
        m_pills.push_back(pill);
        connect(pill, &QAbstractButton::clicked, this, [this, i] { choose(i); });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    markSelected();
    connect(m_glide, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize FilterBar::sizeHint() const
{
    qreal width = 2 * padding;
    for (const Pressable* pill : m_pills)
        width += pill->sizeHint().width();
    return {int(std::ceil(width)), int(pillHeight + 2 * padding)};
}

Pressable* FilterBar::pill(int index) const
{
    return index >= 0 && index < int(m_pills.size()) ? m_pills[size_t(index)] : nullptr;
}

QRectF FilterBar::pillRect(int index) const
{
    const Pressable* p = pill(index);
    return p ? QRectF(p->geometry()) : QRectF();
}

QRectF FilterBar::inkRect() const
{
    // At progress 1 the starting rectangle has no weight, so the capsule follows the chosen pill
    // wherever the layout puts it.
    return lerp(m_from, pillRect(m_selected), m_glide->value());
}

bool FilterBar::isGliding() const
{
    return m_glide->isAnimating();
}

void FilterBar::setSelectedIndex(int index)
{
    // Indexes without a pill are ignored, leaving the selection as it was.
    if (!pill(index) || index == m_selected)
        return;
    m_selected = index;
    m_glide->setValue(1);
    markSelected();
    update();
}

void FilterBar::choose(int index)
{
    if (index != m_selected) {
        // Must be taken before the selection changes, because inkRect() depends on it. A click in
        // mid-glide thus continues from where the capsule is at that moment.
        const QRectF from = inkRect();
        m_selected = index;
        markSelected();
        if (Motion::isEnabled()) {
            m_from = from;
            // At 0 the capsule sits exactly on the saved rectangle, so the new glide begins
            // without a jump.
            m_glide->setValue(0);
            m_glide->animateTo(1, Motion::quickChange());
        } else {
            m_glide->setValue(1);
        }
        update();
    }
    // Emitted even when the chosen pill is clicked again, so listeners must cope with an unchanged
    // index.
    Q_EMIT chosen(index);
}

void FilterBar::markSelected()
{
    for (size_t i = 0; i < m_pills.size(); ++i)
        m_pills[i]->setChecked(int(i) == m_selected);
}

void FilterBar::resizeEvent(QResizeEvent*)
{
    // The saved starting rectangle belongs to the old layout, so the capsule goes straight to the
    // chosen pill.
    m_glide->setValue(1);
}

void FilterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(QRectF(rect())), Theme::surface);
    // A bar without pills has no chosen one and shows just its background.
    if (pill(m_selected))
        painter.fillPath(ContinuousShape::capsule(inkRect()), Theme::ink);
}
