/*
 * Maps each palette to shared gradients made from theme colours, horizontal for the stroke and
 * vertical for the area beneath. The curve painting code fetches one of each per repaint.
 */
#include "Design/DetailCurvePalette.h"

#include "Design/Theme.h"
#include "Design/UnitGradient.h"

namespace DetailCurvePalettes {

const QLinearGradient& line(DetailCurvePalette palette)
{
    // Created once on first use and kept for the program's lifetime, so repaints do not rebuild
    // them and the reference remains valid.
    static const QLinearGradient memory = UnitGradient::towards({1, 0}, Theme::memoryLineStart, Theme::memoryLineEnd);
    static const QLinearGradient cpu = UnitGradient::towards({1, 0}, Theme::cpuLineStart, Theme::cpuLineEnd);
    return palette == DetailCurvePalette::memory ? memory : cpu;
}

const QLinearGradient& fill(DetailCurvePalette palette)
{
    static const QLinearGradient memory = UnitGradient::towards({0, 1}, Theme::memoryFillTop, Theme::memoryFillBottom);
    static const QLinearGradient cpu = UnitGradient::towards({0, 1}, Theme::cpuFillTop, Theme::cpuFillBottom);
    return palette == DetailCurvePalette::memory ? memory : cpu;
}

} // namespace DetailCurvePalettes
