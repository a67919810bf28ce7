/*
 * Arranges chips in wrapped rows and animates the change from one set to the next. setItems sorts
 * the chips into staying, leaving and new ones, then one progress value from 0 to 1 drives
 * everything: place slides the staying chips and fades the others, and heightForWidth moves the
 * height along. settle ends the change by deleting the chips that left and removing the effects.
 */
#include "Views/Settings/ChipFlow.h"

#include "Design/AnimatedValue.h"
#include "Design/FlowLayout.h"
#include "Design/Motion.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Each side is mixed on its own and rounded: from x 10 to x 50 at t 0.25 gives 20.
QRect between(const QRect& from, const QRect& to, double t)
{
    auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return {mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()), mix(from.height(), to.height())};
}

// Does nothing to a widget without an opacity effect, so place can call it for staying chips too.
// The clamp keeps a progress outside 0 to 1 from giving an invalid opacity.
void fade(QWidget* widget, double opacity)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

} // namespace

ChipFlow::ChipFlow(double spacing, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_progress(new AnimatedValue(1, this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_progress, &AnimatedValue::valueChanged, this, [this] {
        place();
        updateGeometry();
    });
    connect(m_progress, &QAbstractAnimation::finished, this, &ChipFlow::settle);
}

// The flow becomes the parent of the new widgets and deletes the ones missing from the new list,
// so a caller must not go on using a dropped chip.
void ChipFlow::setItems(std::vector<Item> items)
{
    // A change over a change: the first one is brought to its end before this one starts from there.
    if (isMoving())
        m_progress->finish();
    // A flow that is hidden, or has no width yet, goes straight to its final state.
    const bool animate = Motion::isEnabled() && isVisible() && width() > 0;
    const int fromHeight = height();

    QList<QWidget*> kept;
    for (const Item& item : items)
        kept.append(item.widget);
    m_from.clear();
    for (const Item& old : m_items) {
        if (kept.contains(old.widget)) {
            // A staying chip starts its slide from where it is now.
            m_from.insert(old.widget, old.widget->geometry());
            continue;
        }
        // A chip may go from inside its own button's click: it is deleted once that click is over.
        old.widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (animate) {
            old.widget->setGraphicsEffect(new QGraphicsOpacityEffect);
            // Kept on screen to fade out; settle deletes it.
            m_leaving.emplace_back(old.widget);
        } else {
            old.widget->hide();
            old.widget->deleteLater();
        }
    }
    for (const Item& item : items) {
        // A chip already in the flow keeps its place and gets no fade.
        if (item.widget->parentWidget() == this && m_from.contains(item.widget))
            continue;
        item.widget->setParent(this);
        if (animate) {
            auto* effect = new QGraphicsOpacityEffect;
            // Set before the chip is shown, so that it does not flash at full opacity.
            effect->setOpacity(0);
            item.widget->setGraphicsEffect(effect);
        }
        item.widget->show();
    }
    // Replaced before the progress moves, because a change of value calls place, which reads
    // m_items.
    m_items = std::move(items);

    if (animate) {
        m_fromHeight = fromHeight;
        m_progress->setValue(0);
        m_progress->animateTo(1, Motion::chipChange());
    } else {
        m_progress->setValue(1);
        settle();
    }
    place();
    updateGeometry();
}

std::vector<std::vector<int>> ChipFlow::currentRows() const
{
    std::vector<int> indices(m_items.size());
    std::iota(indices.begin(), indices.end(), 0);
    return FlowLayout::rows(indices, width(), m_spacing, [this](int i) { return m_items[size_t(i)].width; });
}

bool ChipFlow::isMoving() const
{
    return m_progress->isAnimating();
}

// Computes where each chip belongs at a width, without moving any. Rows are broken by Item::width
// while chips are set by their sizeHint, so the two must agree. With spacing 8, two rows of 40
// start at 0 and 48 and give a height of 88. The height pointer may be null.
std::vector<QRect> ChipFlow::targets(int width, int* height) const
{
    std::vector<int> indices(m_items.size());
    std::iota(indices.begin(), indices.end(), 0);
    std::vector<QRect> rects(m_items.size());
    double y = 0;
    bool first = true;
    for (const std::vector<int>& row :
         FlowLayout::rows(indices, width, m_spacing, [this](int i) { return m_items[size_t(i)].width; })) {
        if (row.empty())
            continue;
        int tallest = 0;
        for (int i : row)
            tallest = std::max(tallest, m_items[size_t(i)].widget->sizeHint().height());
        y += first ? 0 : m_spacing;
        first = false;
        double x = 0;
        for (int i : row) {
            const QSize size = m_items[size_t(i)].widget->sizeHint();
            // Centres a chip in its row: one 30 high beside one of 40 sits 5 lower.
            rects[size_t(i)] = QRect(QPoint(int(std::lround(x)), int(std::lround(y + (tallest - size.height()) / 2.0))), size);
            x += size.width() + m_spacing;
        }
        y += tallest;
    }
    if (height)
        *height = int(std::ceil(y));
    return rects;
}

int ChipFlow::heightForWidth(int width) const
{
    int to = 0;
    (void)targets(width, &to);
    if (!isMoving())
        return to;
    // Halfway from 88 to 40 this gives 64, so what lies below moves with the chips.
    return int(std::lround(m_fromHeight + (to - m_fromHeight) * m_progress->value()));
}

QSize ChipFlow::sizeHint() const
{
    // Before any width is known the flow is one row.
    int height = 0;
    const std::vector<QRect> rects = targets(0, &height);
    int width = 0;
    // QRect::right() is x + width - 1, hence the 1 added back.
    for (const QRect& rect : rects)
        width = std::max(width, rect.right() + 1);
    return {width, height};
}

QSize ChipFlow::minimumSizeHint() const
{
    return {0, 0};
}

void ChipFlow::resizeEvent(QResizeEvent*)
{
    place();
}

void ChipFlow::place()
{
    const std::vector<QRect> rects = targets(width());
    const double t = m_progress->value();
    for (size_t i = 0; i < m_items.size(); ++i) {
        QWidget* chip = m_items[i].widget;
        const auto from = m_from.constFind(chip);
        // Only chips with a stored start slide. New ones stand at their target from the first step
        // and just fade in.
        chip->setGeometry(isMoving() && from != m_from.cend() ? between(*from, rects[i], t) : rects[i]);
        fade(chip, t);
    }
    for (const QPointer<QWidget>& chip : m_leaving) {
        // The pointers are guarded, as a leaving chip may have been deleted elsewhere.
        if (chip)
            fade(chip, 1 - t);
    }
}

// Runs when the animation finishes, or directly when there is none. With m_from cleared, place
// puts each chip exactly on its target.
void ChipFlow::settle()
{
    for (const QPointer<QWidget>& chip : m_leaving) {
        if (chip) {
            chip->hide();
            // Deferred, since this can run inside the click of the chip being removed.
            chip->deleteLater();
        }
    }
    m_leaving.clear();
    m_from.clear();
    for (const Item& item : m_items) {
        if (item.widget->graphicsEffect())
            item.widget->setGraphicsEffect(nullptr);
    }
    place();
    updateGeometry();
}
