#pragma once

#include "Design/Overhang.h"

#include <QColor>
#include <QPixmap>

// The soft shadow a shape casts under a widget: the shape (a continuous rounded rectangle of the
// widget's size, or a capsule) filled with `color`, blurred by `blur` points and moved by `offset`.
// Painted from a pixmap made once per size and pixel density; a long shape's from a short one, whose
// middle is stretched once into a whole picture unless that would be too large to keep.
class SoftShadow final : public Overhang {
    Q_OBJECT

public:
    struct Style {
        QColor color;
        qreal blur = 0;    // the shadow's radius, as the design gives it
        QPointF offset;
        qreal cornerRadius = -1; // negative: a capsule
        bool operator==(const Style&) const = default;
    };

    SoftShadow(QWidget* target, const Style& style);

    // The shadow a dialog card casts over the dimmed window.
    [[nodiscard]] static Style dialogCard();

    void setStyle(const Style& style);
    [[nodiscard]] const Style& style() const { return m_style; }

    // The blurred shadow of a `size` shape, `margins` around it, at a pixel density.
    [[nodiscard]] static QImage render(QSize size, QMargins margins, const Style& style, qreal dpr);
    // Blurs premultiplied pixels in place as a shadow of `blur` points is blurred, at a pixel density.
    static void blur(QImage& image, qreal blur, qreal dpr);
    // The size of the shape actually rendered for a `size` shape: a long shape's shadow is drawn
    // from a short one whose middle is stretched.
    [[nodiscard]] static QSize compactSize(QSize size, const Style& style);
    // How far a shadow of this style reaches beyond its shape on each side.
    [[nodiscard]] static QMargins reach(const Style& style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Style m_style;
    // The whole shadow, or when too large to keep, its compact form.
    QPixmap m_cache;
    bool m_whole = false;
    QSize m_compact;
    QSize m_cacheSize;
    qreal m_cacheDpr = 0;
};
