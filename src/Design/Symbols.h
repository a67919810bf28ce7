#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The named symbol images the screens ask for ("bolt.fill", "memorychip", ...), each drawn from an icon
// of the open icon set, tinted to the colour asked. A name ending in ".fill" takes the filled icon;
// the others take the stroke width nearest the weight asked.
//
// Code names a symbol in a string literal on a line that says "symbol" (a variable, field or function
// so named), "systemName", "glyph" or "IconCircle", or inside a function whose name ends in Symbol; a
// test checks each such name has an icon.
namespace Symbols {

struct Entry {
    const char* name; // the symbol's name, as the screens call it
    const char* icon; // the icon's file name in the set, without weight suffix
};

// Every symbol the app draws.
[[nodiscard]] const QList<Entry>& table();
[[nodiscard]] QStringList names();
[[nodiscard]] bool contains(const QString& name);

// The icon folder of the set (".../@phosphor-icons/core/assets").
[[nodiscard]] QString iconRoot();
// The SVG file of a symbol at a weight; empty for an unknown name.
[[nodiscard]] QString svgPath(const QString& name, int weight = QFont::Normal);

// The side of the square a symbol of `size` points is drawn in: the icons keep a margin inside
// their square, and this makes their ink as tall as the text of that size.
[[nodiscard]] qreal box(qreal size);

// The tinted symbol at a device pixel ratio, cached; a null pixmap for an unknown name or a missing file.
[[nodiscard]] QPixmap pixmap(const QString& name, qreal size, const QColor& color, int weight, qreal dpr);

// Starts drawing the symbol on the pool, for a widget that knows what it will paint before its first
// paint: pixmap() takes that picture rather than drawing it again.
void prepare(const QString& name, qreal size, const QColor& color, int weight, qreal dpr);

// Draws the symbol centred in `frame`.
void paint(QPainter& painter, const QRectF& frame, const QString& name, qreal size, const QColor& color,
           int weight = QFont::Normal);

} // namespace Symbols
