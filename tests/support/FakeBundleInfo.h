#pragma once

#include "Platform/BundleInfo.h"

#include <QMap>

// Information values from a table the test fills in.
class FakeBundleInfo final : public BundleInfo {
public:
    QMap<QString, QString> values;

    std::optional<QString> string(const QString& key) const override
    {
        const auto found = values.constFind(key);
        if (found == values.constEnd())
            return std::nullopt;
        return *found;
    }
};
