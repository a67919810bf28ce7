#pragma once

#include "Platform/StatusItem.h"

// A tray the test reads and clicks by hand.
class FakeStatusItem final : public StatusItem {
public:
    bool available = true;
    int size = 22;
    QColor ink = Qt::black;
    std::optional<QRect> geometry;
    bool compositor = true;
    QImage image;
    int imageCount = 0;
    QString toolTip;
    bool shown = false;
    bool symbols = false;       // the desktop's theme has the app's symbols
    std::optional<bool> symbol; // the symbol shown last: with its dot or not

    bool isAvailable() const override { return available; }
    int iconSize() const override { return size; }
    QColor inkColor() const override { return ink; }
    void setImage(const QImage& newImage) override
    {
        image = newImage;
        ++imageCount;
    }
    bool setSymbol(bool dot) override
    {
        if (!symbols)
            return false;
        symbol = dot;
        image = QImage();
        return true;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setShown(bool value) override { shown = value && available; }
    bool isShown() const override { return shown; }
    std::optional<QRect> iconGeometry() const override { return geometry; }
    bool hasCompositor() const override { return compositor; }

    void click(QPoint pointer = {}) { Q_EMIT clicked(pointer); }
};
