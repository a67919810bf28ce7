/*
 * Draws a sidebar row and keeps its accessible text in step with its state. The two setters ignore
 * an unchanged value; otherwise they store it, refresh what a screen reader gets and ask for a
 * repaint. The drawing goes through the static paintLabel, which takes the whole state as
 * arguments, so it can also draw a label outside the row's own paint event. Badge counts below 1
 * are treated as no badge throughout.
 */
#include "Views/Shell/NavRow.h"

#include "Design/ContinuousShape.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QPainter>

namespace {

constexpr qreal symbolSize = 16;
constexpr qreal symbolFrame = 20;
constexpr qreal spacing = 12;
constexpr qreal leading = 14;
constexpr qreal titleSize = 15;
constexpr qreal badgeSize = 12.5;
constexpr qreal badgeMinimum = 24;
constexpr qreal badgePadding = 6;
constexpr double hoverOpacity = 0.6;
constexpr double disabledOpacity = 0.4;

QString badgeText(int badge)
{
    return QString::number(badge);
}

} // namespace

NavRow::NavRow(Screen screen, QWidget* parent)
    : Pressable(parent)
    , m_screen(screen)
{
    setFixedHeight(int(rowHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The hover light is painted by paintEvent, so a change of hover has to ask for a repaint.
    connect(this, &Pressable::hoveredChanged, this, qOverload<>(&QWidget::update));
    refreshAccessibility();
    // The sidebar's rows are in the window's first frame: their symbols are drawn on the pool meanwhile.
    Symbols::prepare(screenSymbol(screen), symbolSize, Theme::ink, QFont::Normal, devicePixelRatioF());
}

void NavRow::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    refreshAccessibility();
    update();
}

void NavRow::setBadge(int badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    refreshAccessibility();
    update();
}

// Adds the plural ending from 2 up: 1 gives the title and ", 1 nouvelle", 3 gives ", 3 nouvelles".
QString NavRow::accessibleText(Screen screen, int badge)
{
    if (badge < 1)
        return screenTitle(screen);
    return screenTitle(screen) + QStringLiteral(", ") + QString::number(badge) + QStringLiteral(" nouvelle")
        + (badge == 1 ? QString() : QStringLiteral("s"));
}

void NavRow::refreshAccessibility()
{
    setAccessibleName(accessibleText(m_screen, m_badge));
    setAccessibleDescription(m_current ? QStringLiteral("sélectionné") : QString());
}

QRectF NavRow::badgeRect(const QRectF& rect, int badge)
{
    if (badge <= 0)
        return {};
    const QFontMetricsF metrics(Theme::numberFont(badgeSize, QFont::DemiBold));
    // The capsule grows with its digits but never below 24: text 8.3 wide gives 9 + 12 = 21,
    // raised to 24, and text 25.2 wide gives 26 + 12 = 38.
    const qreal width = std::max(badgeMinimum, std::ceil(metrics.horizontalAdvance(badgeText(badge))) + 2 * badgePadding);
    const qreal trailing = 10;
    // In a row 200 by 44, a badge 24 wide lies at x 166, y 10.
    return {rect.right() - trailing - width, rect.center().y() - badgeMinimum / 2, width, badgeMinimum};
}

void NavRow::paintLabel(QPainter& painter, const QRectF& rect, Screen screen, bool current, int badge,
                        const QColor& color)
{
    const QRectF symbol(rect.left() + leading, rect.top(), symbolFrame, rect.height());
    Symbols::paint(painter, symbol, screenSymbol(screen), symbolSize, color);

    const QRectF badgeBox = badgeRect(rect, badge);
    // The title ends 4 before the badge, or at the row's inner margin without one. In a row 200
    // wide it starts at 46 and has 116 beside a badge of 24, 140 without.
    const qreal textRight = badge > 0 ? badgeBox.left() - 4 : rect.right() - leading;
    // A row too narrow for its title gets a width of 0, not a negative one.
    const QRectF text(symbol.right() + spacing, rect.top(), std::max<qreal>(0, textRight - symbol.right() - spacing),
                      rect.height());
    const QFont font = Theme::sans(titleSize, current ? QFont::DemiBold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(screenTitle(screen), Qt::ElideRight, text.width()));

    if (badge > 0) {
        // The badge's font, pen and render hint are undone afterwards; the title's font and pen
        // stay set on the caller's painter.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousShape::capsule(badgeBox), Theme::warnSoft);
        painter.setFont(Theme::numberFont(badgeSize, QFont::DemiBold));
        painter.setPen(Theme::warnInk);
        painter.drawText(badgeBox, Qt::AlignCenter, badgeText(badge));
        painter.restore();
    }
}

QSize NavRow::sizeHint() const
{
    return {200, int(rowHeight)};
}

void NavRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the label is drawn, so symbol, title and badge fade together.
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    if (isHovered() && !m_current && isEnabled())
        painter.fillPath(ContinuousShape::capsule(rect()), Theme::white(hoverOpacity));
    paintLabel(painter, rect(), m_screen, m_current, m_badge, Theme::ink);
}
