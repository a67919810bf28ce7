#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// The app's icon in the desktop's tray: one square image drawn by the app, a tooltip, shown or not,
// and the user's click. Where the desktop has no tray the item is unavailable and nothing shows.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isAvailable() const = 0;
    // The side of the square the tray shows, in device-independent pixels.
    [[nodiscard]] virtual int iconSize() const = 0;
    // The colour of text on the desktop's panels, for the logo (trays do not tint images).
    [[nodiscard]] virtual QColor inkColor() const = 0;
    virtual void setImage(const QImage& image) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setShown(bool shown) = 0;
    [[nodiscard]] virtual bool isShown() const = 0;
    // Where the icon lies on screen, when the tray says.
    [[nodiscard]] virtual std::optional<QRect> iconGeometry() const = 0;
    // Whether windows can be translucent (a compositing manager runs); false while unknown.
    [[nodiscard]] virtual bool hasCompositor() const = 0;

Q_SIGNALS:
    // The user clicked the icon; `pointer` is where the pointer was at that moment.
    void clicked(QPoint pointer);
};
