#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

// Pictures of components for review, written under the build folder's test output. A widget is
// rendered on a plain light backdrop at a pixel ratio of 2, as it would show on a sharp screen.
namespace RenderOutput {

inline QString path(const QString& name)
{
    const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT) + QStringLiteral("/design");
    QDir().mkpath(folder);
    return folder + '/' + name + QStringLiteral(".png");
}

inline QImage render(QWidget& widget, double pixelRatio = 2, QColor backdrop = QColor(0xF2, 0xF2, 0xF5))
{
    widget.ensurePolished();
    QImage image((QSizeF(widget.size()) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(backdrop);
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

inline bool save(const QImage& image, const QString& name)
{
    return image.save(path(name));
}

// The colour at a point given in the widget's own coordinates.
inline QColor colorAt(const QImage& image, QPointF point)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
}

} // namespace RenderOutput
