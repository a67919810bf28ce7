#pragma once

#include "Platform/CallApps.h"

#include <QHash>

// Call apps from a table the test fills: identifier → the table identifier it stands for.
class FakeCallApps final : public CallApps {
public:
    QHash<QString, QString> table;

    std::optional<QString> tableIdentifier(const QString& bundleID) const override
    {
        const auto it = table.constFind(bundleID);
        return it == table.cend() ? std::nullopt : std::optional<QString>(*it);
    }
};
