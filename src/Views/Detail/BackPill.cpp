/*
 * Draws and sizes a capsule button with an arrow and a screen's title, and on a click asks the
 * router for that screen. The title drives the rest: text() derives it from the origin, and the
 * size, accessible name and tooltip are worked out from it again when the origin changes.
 */
#include "Views/Detail/BackPill.h"

#include "App/Router.h"
#include "Design/ContinuousShape.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QPainter>

#include <cmath>

BackPill::BackPill(Router& router, Screen origin, QWidget* parent)
    : Pressable(parent)
    , m_router(router)
    , m_origin(origin)
{
    setFixedSize(sizeHint());
    describe();
    connect(this, &QAbstractButton::clicked, this, [this] { m_router.setScreen(m_origin); });
}

void BackPill::setOrigin(Screen origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    // A fixed size doesn't follow sizeHint() by itself, so without this a longer title would be
    // cut.
    setFixedSize(sizeHint());
    describe();
    update();
}

QString BackPill::text() const
{
    return screenTitle(m_origin);
}

void BackPill::describe()
{
    setText(text());
    setAccessibleName(text());
    setToolTip(QStringLiteral("Revenir à l'écran « ") + text() + QStringLiteral(" »"));
}

QSize BackPill::sizeHint() const
{
    // Rounded up so that a fractional width still fits: 100.2 gives 101.
    const qreal width = leading + Symbols::box(arrowSize) + spacing + Theme::textWidth(text(), textSize, QFont::DemiBold) + trailing;
    return QSize(int(std::ceil(width)), int(pillHeight));
}

QPainterPath BackPill::hitShape() const
{
    return ContinuousShape::capsule(rect());
}

void BackPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isPressed())
        painter.setOpacity(Theme::pressedOpacity);
    painter.fillPath(ContinuousShape::capsule(rect()), Theme::backPillFill);
    ContinuousShape::strokeInside(painter, rect(), -1, Theme::white(), 1);
    const qreal box = Symbols::box(arrowSize);
    Symbols::paint(painter, QRectF(leading, (pillHeight - box) / 2, box, box), QStringLiteral("arrow.left"), arrowSize,
                   Theme::ink, QFont::Bold);
    painter.setFont(Theme::sans(textSize, QFont::DemiBold));
    painter.setPen(Theme::ink);
    // The same sum as in sizeHint(); the two must change together. The text's box gets one extra
    // point as slack against rounding.
    const qreal x = leading + box + spacing;
    painter.drawText(QRectF(x, 0, width() - x - trailing + 1, pillHeight), Qt::AlignVCenter | Qt::AlignLeft, text());
}
