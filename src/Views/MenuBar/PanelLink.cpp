/*
 * Draws a button that is only text: the size comes from the text's width plus padding, and the
 * press state shows as a lower opacity, with a repaint requested at both press and release.
 */
#include "Views/MenuBar/PanelLink.h"

#include "Design/Theme.h"

#include <QPainter>

namespace {
constexpr qreal fontSize = 14;
constexpr qreal padding = 12;
} // namespace

PanelLink::PanelLink(const QString& text, const QColor& color, QWidget* parent)
    : Pressable(parent)
    , m_color(color)
{
    setText(text);
    setAccessibleName(text);
    setFixedHeight(int(linkHeight));
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

QSize PanelLink::sizeHint() const
{
    // Measured in the size and weight paintEvent draws with; change them together or the text may
    // not fit. A text 60 wide asks for 84 by 36.
    return {Theme::textWidth(text(), fontSize, QFont::DemiBold) + int(2 * padding), int(linkHeight)};
}

void PanelLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(isDown() ? pressedOpacity : 1);
    painter.setFont(Theme::sans(fontSize, QFont::DemiBold));
    painter.setPen(m_color);
    painter.drawText(rect().adjusted(int(padding), 0, -int(padding), 0), Qt::AlignCenter, text());
}
