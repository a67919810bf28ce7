#include "Design/DetailCurvePalette.h"

#include "Design/Theme.h"

namespace DetailCurvePalettes {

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

const QLinearGradient& line(DetailCurvePalette palette)
{
    static const QLinearGradient memory = gradient({1, 0}, Theme::memoryLineStart, Theme::memoryLineEnd);
    static const QLinearGradient cpu = gradient({1, 0}, Theme::cpuLineStart, Theme::cpuLineEnd);
    return palette == DetailCurvePalette::memory ? memory : cpu;
}

const QLinearGradient& fill(DetailCurvePalette palette)
{
    static const QLinearGradient memory = gradient({0, 1}, Theme::memoryFillTop, Theme::memoryFillBottom);
    static const QLinearGradient cpu = gradient({0, 1}, Theme::cpuFillTop, Theme::cpuFillBottom);
    return palette == DetailCurvePalette::memory ? memory : cpu;
}

} // namespace DetailCurvePalettes
