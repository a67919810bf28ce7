#pragma once

#include "System/CleanItem.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// One kind of thing the disk can be freed of, with what was found of it.
struct CleanCategory {
    enum class ID { caches, trash, downloads, largeFiles, mail, phoneBackups };
    enum class Removal { deleteNow, moveToTrash, deleteForever };

    static constexpr std::array<ID, 6> allIDs{ID::caches, ID::trash, ID::downloads,
                                              ID::largeFiles, ID::mail, ID::phoneBackups};

    ID id = ID::caches;
    QString title;
    QString note;
    QString symbol;
    Removal removal = Removal::deleteNow;
    bool review = false;
    std::vector<CleanItem> items; // largest first
    bool accessDenied = false;

    [[nodiscard]] static QString rawValue(ID id);
    [[nodiscard]] static std::optional<ID> fromRawValue(const QString& text);

    [[nodiscard]] int64_t totalSize() const;
};
