#pragma once

#include "Design/DiskPalette.h"
#include "System/CleanCategory.h"

// The one colour that stands for a category on every disk screen.
[[nodiscard]] inline QColor diskColor(CleanCategory::ID id)
{
    switch (id) {
    case CleanCategory::ID::caches: return DiskPalette::caches;
    case CleanCategory::ID::trash: return DiskPalette::trash;
    case CleanCategory::ID::downloads: return DiskPalette::downloads;
    case CleanCategory::ID::largeFiles: return DiskPalette::largeFiles;
    case CleanCategory::ID::mail: return DiskPalette::mail;
    case CleanCategory::ID::phoneBackups: return DiskPalette::phoneBackups;
    }
    return DiskPalette::caches;
}
