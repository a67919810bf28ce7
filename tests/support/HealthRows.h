#pragma once

#include "Stores/HealthCheck.h"

#include <optional>
#include <vector>

// Checks as the rules would make them, for tables of checks.
namespace HealthRows {

inline HealthCheck check(HealthCheck::Kind kind, HealthCheck::Status status, QString headline = QStringLiteral("h"),
                         QString message = QStringLiteral("m"), std::optional<HealthCheck::Action> action = {})
{
    HealthCheck c;
    c.kind = kind;
    c.title = HealthCheck::kindText(kind);
    c.status = status;
    c.headline = std::move(headline);
    c.message = std::move(message);
    c.action = action;
    return c;
}

// The kinds of some checks, in their order.
inline std::vector<HealthCheck::Kind> kinds(const std::vector<HealthCheck>& checks)
{
    std::vector<HealthCheck::Kind> out;
    for (const HealthCheck& c : checks)
        out.push_back(c.kind);
    return out;
}

} // namespace HealthRows
