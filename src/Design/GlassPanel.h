#pragma once

#include "Design/SoftShadow.h"

#include <QColor>
#include <QWidget>

#include <optional>

// The glass surface behind any content: a continuous rounded rectangle of the widget's size filled
// with `fill`, a 1 pt inner hairline of Theme::glassBorder, and, when `shadow` is on, a soft violet
// shadow (Theme::shadowColor at 0.13, blur 22 pt, 18 pt down) cast by the surface only. Children are
// the content: neither clipped nor shadowed.
class GlassPanel : public QWidget {
    Q_OBJECT

public:
    GlassPanel(qreal radius, const QColor& fill, bool shadow, QWidget* parent = nullptr);

    [[nodiscard]] qreal radius() const { return m_radius; }
    [[nodiscard]] const QColor& fill() const { return m_fill; }
    [[nodiscard]] bool hasShadow() const { return m_shadow; }

    void setFill(const QColor& fill);
    // A shadow of its own look in place of the glass one.
    void setShadowStyle(const SoftShadow::Style& style);

    // The shadow a glass surface of this corner radius casts, for hosts that paint the surface themselves.
    [[nodiscard]] static SoftShadow::Style shadowStyle(qreal radius);
    // The surface, for hosts that paint it themselves.
    static void paintSurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeShadow();

    qreal m_radius;
    QColor m_fill;
    bool m_shadow;
    std::optional<SoftShadow::Style> m_shadowStyle;
    SoftShadow* m_shadowLayer = nullptr;
    bool m_painted = false;
};
