#include "Design/CurvePalette.h"

#include "Design/Theme.h"

namespace CurvePalettes {

namespace {

QLinearGradient gradient(QPointF to, const QColor& from, const QColor& end)
{
    QLinearGradient g(QPointF(0, 0), to);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, from);
    g.setColorAt(1, end);
    return g;
}

} // namespace

const QLinearGradient& line(CurvePalette palette)
{
    static const QLinearGradient warm = gradient({1, 0}, Theme::srgb(0xF3A06F), Theme::srgb(0xE77FB0));
    static const QLinearGradient cool = gradient({1, 0}, Theme::srgb(0x7F9CEB), Theme::srgb(0x9C7FE6));
    return palette == CurvePalette::warm ? warm : cool;
}

const QLinearGradient& fill(CurvePalette palette)
{
    static const QLinearGradient warm = gradient({0, 1}, Theme::srgb(0xF49AC1, 0.38), Theme::srgb(0xF7B58E, 0));
    static const QLinearGradient cool = gradient({0, 1}, Theme::srgb(0xB9A6F2, 0.4), Theme::srgb(0xA7C1F7, 0));
    return palette == CurvePalette::warm ? warm : cool;
}

} // namespace CurvePalettes
