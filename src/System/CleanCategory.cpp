#include "System/CleanCategory.h"

QString CleanCategory::rawValue(ID id)
{
    switch (id) {
    case ID::caches: return QStringLiteral("caches");
    case ID::trash: return QStringLiteral("trash");
    case ID::downloads: return QStringLiteral("downloads");
    case ID::largeFiles: return QStringLiteral("largeFiles");
    case ID::mail: return QStringLiteral("mail");
    // The text written before the backups were named for any phone: it stays, so what was written reads.
    case ID::phoneBackups: return QStringLiteral("iosBackups");
    }
    return {};
}

std::optional<CleanCategory::ID> CleanCategory::fromRawValue(const QString& text)
{
    for (ID id : allIDs)
        if (rawValue(id) == text)
            return id;
    return std::nullopt;
}

int64_t CleanCategory::totalSize() const
{
    int64_t total = 0;
    for (const CleanItem& item : items)
        total += item.size;
    return total;
}
