#include "Design/LineText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>

namespace LineText {
namespace {

struct Key {
    QFont font;
    QString text;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.font, key.text);
}

struct Shaped {
    QStaticText line;
    qreal height; // the font's line height, as drawText centres a line by it
};

} // namespace

void draw(QPainter& painter, const QRectF& rect, Across across, const QString& text)
{
    if (text.isEmpty())
        return;
    const QFont& font = painter.font();
    // Painting runs on the main thread only; the texts a stage repeats are few, a figure's change
    // adds one, and the table starts over well before it would weigh anything.
    static QHash<Key, Shaped> shaped;
    Key key{font, text};
    auto found = shaped.find(key);
    if (found == shaped.end()) {
        if (shaped.size() > 128)
            shaped.clear();
        QStaticText line(text);
        line.setTextFormat(Qt::PlainText);
        line.prepare(QTransform(), font);
        found = shaped.insert(std::move(key), Shaped{line, QFontMetricsF(font).height()});
    }
    const qreal width = found->line.size().width();
    const qreal x = across == Across::centre ? rect.left() + (rect.width() - width) / 2 : rect.left();
    const qreal y = rect.top() + (rect.height() - found->height) / 2;
    painter.drawStaticText(QPointF(x, y), found->line);
}

} // namespace LineText
