/*
 * Supplies the stroke and fill gradients for each palette. Strokes run horizontally between two
 * opaque colours, while fills run downwards to zero alpha.
 */
#include "Design/CurvePalette.h"

#include "Design/Theme.h"
#include "Design/UnitGradient.h"

namespace CurvePalettes {

const QLinearGradient& line(CurvePalette palette)
{
    // Both gradients are built on the first call and live until the program ends, so the returned
    // reference stays valid for callers.
    static const QLinearGradient warm = UnitGradient::towards({1, 0}, Theme::srgb(0xF3A06F), Theme::srgb(0xE77FB0));
    static const QLinearGradient cool = UnitGradient::towards({1, 0}, Theme::srgb(0x7F9CEB), Theme::srgb(0x9C7FE6));
    return palette == CurvePalette::warm ? warm : cool;
}

const QLinearGradient& fill(CurvePalette palette)
{
    static const QLinearGradient warm = UnitGradient::towards({0, 1}, Theme::srgb(0xF49AC1, 0.38), Theme::srgb(0xF7B58E, 0));
    static const QLinearGradient cool = UnitGradient::towards({0, 1}, Theme::srgb(0xB9A6F2, 0.4), Theme::srgb(0xA7C1F7, 0));
    return palette == CurvePalette::warm ? warm : cool;
}

} // namespace CurvePalettes
