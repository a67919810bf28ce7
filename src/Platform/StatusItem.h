#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// The app's icon in the desktop's tray: one square image drawn by the app or its symbol by name, a
// tooltip, shown or not, and the user's click. Where the desktop has no tray the item is unavailable
// and nothing shows.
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
    // Shows the app's symbol, with the status dot or without, by its name in the desktop's icon
    // theme: the panel draws it in its own ink, light or dark. False where it cannot be given by
    // name; the image set last stays then.
    virtual bool setSymbol(bool dot)
    {
        (void)dot;
        return false;
    }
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
