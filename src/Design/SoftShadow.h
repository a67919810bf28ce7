#pragma once

#include "Design/Overhang.h"
#include "Design/ShadowPicture.h"

#include <QColor>
#include <QPixmap>

// The soft shadow a shape casts under a widget: the shape (a continuous rounded rectangle of the
// widget's size, or a capsule) filled with `color`, blurred by `blur` points and moved by `offset`.
// Painted from a pixmap made once per size and pixel density; a long shape's from a short one, whose
// middle is stretched once into a whole picture unless that would be too large to keep.
class SoftShadow final : public Overhang {
    Q_OBJECT

public:
    using Style = ShadowPicture::Style;

    SoftShadow(QWidget* target, const Style& style);

    // The shadow a dialog card casts over the dimmed window.
    [[nodiscard]] static Style dialogCard();

    void setStyle(const Style& style);
    [[nodiscard]] const Style& style() const { return m_style; }

    // The picture's making, under the names the widgets use.
    [[nodiscard]] static QImage render(QSize size, QMargins margins, const Style& style, qreal dpr)
    {
        return ShadowPicture::render(size, margins, style, dpr);
    }
    static void blur(QImage& image, qreal blur, qreal dpr) { ShadowPicture::blur(image, blur, dpr); }
    [[nodiscard]] static QSize compactSize(QSize size, const Style& style)
    {
        return ShadowPicture::compactSize(size, style);
    }
    [[nodiscard]] static QMargins reach(const Style& style) { return ShadowPicture::reach(style); }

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
