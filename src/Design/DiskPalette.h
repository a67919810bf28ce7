#pragma once

#include "Design/Theme.h"

// The colours of the disk screens: one per cleaning category, and the file-type badges'.
namespace DiskPalette {

inline constexpr QColor caches = Theme::gradientStart;
inline constexpr QColor trash = Theme::gradientEnd;
inline constexpr QColor downloads = Theme::pink;
inline constexpr QColor largeFiles = Theme::srgb(0x9FD8C9);
inline constexpr QColor mail = Theme::peach;
inline constexpr QColor phoneBackups = Theme::warn;

inline constexpr QColor archiveSoft = Theme::srgb(0xF7EFB0);
inline constexpr QColor archiveInk = Theme::srgb(0x6B5A00);

} // namespace DiskPalette
