#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRectF;

// One line of text that first shrinks, down to `floor` of its size, to fit its width, and only then
// is cut at its end with "…".
class FittedText {
public:
    struct Line {
        QString text;
        QFont font;
        qreal scale = 1;
    };

    [[nodiscard]] static Line fit(const QString& text, const QFont& font, qreal width, qreal floor);
    // Draws the fitted line in `rect`, vertically centred, placed by `horizontal`.
    static void draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, qreal floor,
                     Qt::Alignment horizontal, const QColor& color);
};
