#include "Design/LineText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>

namespace LineText {

void draw(QPainter& painter, const QRectF& rect, Across across, const QString& text)
{
    if (text.isEmpty())
        return;
    const QFont& font = painter.font();
    // Painting runs on the main thread only; the texts a stage repeats are few, a figure's change
    // adds one, and the table starts over well before it would weigh anything.
    static QHash<QString, QStaticText> shaped;
    const QString key = font.key() + QChar(0x1f) + text;
    auto found = shaped.find(key);
    if (found == shaped.end()) {
        if (shaped.size() > 128)
            shaped.clear();
        QStaticText line(text);
        line.setTextFormat(Qt::PlainText);
        line.prepare(QTransform(), font);
        found = shaped.insert(key, line);
    }
    const qreal width = found->size().width();
    const qreal x = across == Across::centre ? rect.left() + (rect.width() - width) / 2 : rect.left();
    const qreal y = rect.top() + (rect.height() - QFontMetricsF(font).height()) / 2;
    painter.drawStaticText(QPointF(x, y), *found);
}

} // namespace LineText
