#pragma once

#include "Design/OrbPainter.h"
#include "Design/Theme.h"
#include "System/DiskReport.h"
#include "Views/Disk/DiskStage.h"

#include <vector>

// The disk screen's picture: a ring whose arcs are the used space no category explains and each
// category (the rest of the ring is the free space), the free space in its centre, and chips for
// the used, free and freeable space and the three largest categories.
namespace DiskOrbStage {

// Grey of the used-space arc and its chip's dot; the free-space dot's ring.
inline constexpr QColor usedColor = Theme::srgb(0xCFCFD8);
inline constexpr QColor freeDotRing = Theme::srgb(0xC9C9D2);

// The categories that get an arc: readable, with something in them, largest first (stable).
[[nodiscard]] std::vector<CleanCategory> categories(const DiskReport& report);
[[nodiscard]] int64_t used(const DiskReport& report);
// What the categories can free, never more than the used space.
[[nodiscard]] int64_t freeable(const DiskReport& report);
[[nodiscard]] std::vector<OrbPainter::Segment> segments(const DiskReport& report);
[[nodiscard]] QString shortName(CleanCategory::ID id);
// The chips in drawing order.
[[nodiscard]] std::vector<DiskStage::Chip> chips(const DiskReport& report);
// The free space and "libres sur" the volume, as the centre reads.
[[nodiscard]] std::pair<QString, QString> centreTexts(const DiskReport& report);

// Shows the report on a stage.
void show(DiskStage& stage, const DiskReport& report);

} // namespace DiskOrbStage
