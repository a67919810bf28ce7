#pragma once

#include "Design/Theme.h"

// The colours of the first-run window that belong to it alone: the backdrop's halos, the violet of
// its card shadows, the permission discs and the settings mock.
namespace OnboardingPalette {

inline constexpr QColor haloLilac = Theme::srgb(0xCBBCF7);
inline constexpr QColor haloBlue = Theme::srgb(0xB2CDF8);
inline constexpr QColor haloPink = Theme::srgb(0xF7C8E2);
inline constexpr double haloLilacOpacity = 0.6;
inline constexpr double haloBlueOpacity = 0.55;
inline constexpr double haloPinkOpacity = 0.5;

// The shadow under the illustration cards and the analysis lines.
inline constexpr QColor cardShadow = Theme::srgb(0x5A50A0);

inline constexpr QColor diskIconStart = Theme::srgb(0xE3DAFB);
inline constexpr QColor diskIconEnd = Theme::srgb(0xD2E1FB);
inline constexpr QColor bellIconStart = Theme::srgb(0xFBE0EC);
inline constexpr QColor bellIconEnd = Theme::srgb(0xF1DCFB);
inline constexpr QColor bellInk = Theme::srgb(0x9B2F6A);

inline constexpr QColor switchOff = Theme::srgb(0xD6D6DE);
inline constexpr QColor pendingDot = Theme::srgb(0xB8B8C2);

// The white cards of the illustrations.
inline constexpr QColor previewFill = Theme::white(0.7);
inline constexpr QColor diskCardFill = Theme::white(0.7);
inline constexpr QColor bellCardFill = Theme::white(0.82);
inline constexpr QColor panelFill = Theme::white(0.72);
inline constexpr QColor chipFill = Theme::white(0.92);
inline constexpr QColor badgeFill = Theme::white(0.85);
inline constexpr QColor appRowFill = Theme::white(0.8);

} // namespace OnboardingPalette
