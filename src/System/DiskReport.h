#pragma once

#include "System/CleanCategory.h"

#include <QDateTime>

#include <vector>

// One disk scan: the start volume's figures and what each category can free.
struct DiskReport {
    QDateTime date; // when the scan finished
    QString volumeName;
    int64_t total = 0;
    int64_t available = 0;
    std::vector<CleanCategory> categories;

    [[nodiscard]] int64_t freeable() const
    {
        int64_t sum = 0;
        for (const CleanCategory& category : categories)
            sum += category.totalSize();
        return sum;
    }
};
