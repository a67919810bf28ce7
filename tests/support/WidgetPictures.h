#pragma once

#include "TestPaths.h"
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Renders design widgets to images the tests read pixels from, and saves the review pictures under
// the build folder (test-output/design).
namespace WidgetPictures {

// Lays the widget out at `size` (its size hint when empty) and paints it with its children over `background`.
inline QImage render(QWidget& widget, const QColor& background, QSize size = {}, qreal dpr = 1)
{
    widget.resize(size.isEmpty() ? widget.sizeHint() : size);
    if (widget.layout())
        widget.layout()->activate();
    QImage image((QSizeF(widget.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QString outputFolder()
{
    const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT "/design");
    QDir().mkpath(folder);
    return folder;
}

inline bool save(const QImage& image, const QString& name)
{
    return image.save(outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// `top` at `opacity` over an opaque `bottom`.
inline QColor over(const QColor& top, const QColor& bottom, qreal opacity)
{
    const qreal a = top.alphaF() * opacity;
    auto mix = [a](qreal t, qreal b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())));
}

inline int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace WidgetPictures
