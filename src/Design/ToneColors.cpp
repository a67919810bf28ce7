/*
 * Maps each tone to its dot, ink and fill from the theme; neutral leaves the switch and takes the
 * last return.
 */
#include "Design/ToneColors.h"

#include "Design/Theme.h"

ToneColors toneColors(Tone tone)
{
    switch (tone) {
    case Tone::ok: return {Theme::ok, Theme::okInk, Theme::okSoft};
    case Tone::warn: return {Theme::warn, Theme::warnInk, Theme::warnSoft};
    case Tone::neutral: break;
    }
    return {Theme::inkSecondary, Theme::inkTertiary, Theme::control};
}
