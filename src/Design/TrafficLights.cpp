/*
 * Builds a row of three round buttons and keeps their look in step with the pointer and the
 * window's activation. The row holds the single hover flag, and each light reads it and the dimmed
 * state from the row while painting; the lights store neither. So whatever changes either state
 * has to repaint all three, which setHovering and changeEvent do. A click looks up the hosting
 * window at that moment, so the row holds no pointer to it.
 */
#include "Design/TrafficLights.h"

#include "Design/Pressable.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QEvent>
#include <QPainter>

#include <functional>

namespace {

constexpr int lightSide = 12;
constexpr int spacing = 8;
constexpr QColor dimmedFill = Theme::srgb(0xDCDCE0);
constexpr QColor rim = Theme::srgb(0x000000, 0.08);
constexpr QColor glyphInk = Theme::srgb(0x000000, 0.55);

QString glyph(const char* name)
{
    return QString::fromLatin1(name);
}

class Light final : public Pressable {
public:
    Light(TrafficLights* row, QColor color, QString glyph, const QString& label)
        : Pressable(row), m_row(row), m_color(color), m_glyph(std::move(glyph))
    {
        setAccessibleName(label);
        // Keeps the lights out of the tab order and leaves the keyboard focus where it was when
        // one is clicked.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(lightSide, lightSide);
    }

protected:
    QPainterPath hitShape() const override
    {
        QPainterPath path;
        // The inscribed circle, so the corners of the 12 by 12 square are not part of the shape.
        path.addEllipse(QRectF(rect()));
        return path;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_row->isDimmed() ? dimmedFill : m_color);
        painter.drawEllipse(circle);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(rim, 0.5));
        // A 0.5 pen straddles its path, so the inset of 0.25 puts the rim's outer edge on the 12
        // pt circle; without it the widget's border would clip the stroke.
        painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
        if (m_row->isHovering())
            Symbols::paint(painter, circle, m_glyph, 7, glyphInk, QFont::ExtraBold);
    }

private:
    TrafficLights* m_row;
    QColor m_color;
    QString m_glyph;
};

} // namespace

TrafficLights::TrafficLights(QWidget* parent)
    : QWidget(parent),
      m_close(new Light(this, closeColor, glyph("xmark"), QStringLiteral("Fermer"))),
      m_minimize(new Light(this, minimizeColor, glyph("minus"), QStringLiteral("Réduire"))),
      m_fullScreen(new Light(this, fullScreenColor, glyph("plus"), QStringLiteral("Plein écran")))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    int x = 0;
    // Placed by hand, without a layout: x is 0, 20, then 40, so the last light ends at 52, the
    // width sizeHint gives.
    for (Pressable* light : {m_close, m_minimize, m_fullScreen}) {
        light->move(x, 0);
        x += lightSide + spacing;
    }
    // Nothing happens while the row stands alone, outside any window of ours.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (QWidget* window = hostWindow())
            window->close();
    });
    connect(m_minimize, &QAbstractButton::clicked, this, [this] {
        if (QWidget* window = hostWindow())
            window->showMinimized();
    });
    connect(m_fullScreen, &QAbstractButton::clicked, this, [this] {
        QWidget* window = hostWindow();
        if (!window)
            return;
        if (window->isFullScreen())
            window->showNormal();
        else
            window->showFullScreen();
    });
}

QWidget* TrafficLights::hostWindow() const
{
    // window() returns the widget itself when it has no parent window, which here counts as having
    // no host.
    QWidget* host = window();
    return host == this ? nullptr : host;
}

bool TrafficLights::isDimmed() const
{
    return !m_hovering && !window()->isActiveWindow();
}

QSize TrafficLights::sizeHint() const
{
    return {3 * lightSide + 2 * spacing, lightSide};
}

void TrafficLights::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void TrafficLights::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void TrafficLights::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        for (QWidget* light : {static_cast<QWidget*>(m_close), static_cast<QWidget*>(m_minimize),
                               static_cast<QWidget*>(m_fullScreen)})
            light->update();
    }
    QWidget::changeEvent(event);
}

void TrafficLights::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    for (QWidget* light : {static_cast<QWidget*>(m_close), static_cast<QWidget*>(m_minimize),
                           static_cast<QWidget*>(m_fullScreen)})
        light->update();
}
