/*
 * Draws a round button as two concentric discs with a symbol on top, and narrows its clickable
 * area to the same circle. The diameter is fixed at construction, so painting and hit testing both
 * derive from the widget's rectangle.
 */
#include "Design/CircleButton.h"

#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QPainter>

CircleButton::CircleButton(int diameter, QString symbol, qreal symbolSize, int weight, QWidget* parent)
    : Pressable(parent)
    , m_symbol(std::move(symbol))
    , m_symbolSize(symbolSize)
    , m_weight(weight)
{
    setFixedSize(diameter, diameter);
}

QPainterPath CircleButton::hitShape() const
{
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    return circle;
}

void CircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so that both discs and the symbol take the pressed opacity.
    painter.setOpacity(isPressed() ? Theme::pressedOpacity : 1);
    const QRectF frame(rect());
    // The border is the rim left when the white disc is drawn 1 pt inside a disc of its colour.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::buttonBorder);
    painter.drawEllipse(frame);
    painter.setBrush(Theme::white());
    painter.drawEllipse(frame.adjusted(1, 1, -1, -1));
    Symbols::paint(painter, frame, m_symbol, m_symbolSize, Theme::ink, m_weight);
}
