/*
 * Maps notice kinds to the texts they are stored under and back, through one table that both
 * directions scan, so the two stay in step. A kind absent from the table gives an empty text, an
 * unknown text gives nothing.
 */
#include "Actions/InboxItem.h"

#include <array>
#include <utility>

namespace {

using Kind = InboxItem::Kind;

constexpr std::array kinds{
    std::pair{Kind::slowdown, "slowdown"}, std::pair{Kind::startup, "startup"},
    std::pair{Kind::disk, "disk"},         std::pair{Kind::battery, "battery"},
    std::pair{Kind::health, "health"},     std::pair{Kind::heat, "heat"},
};

} // namespace

QString InboxItem::kindText(Kind kind)
{
    for (const auto& [k, text] : kinds) {
        if (k == kind)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<InboxItem::Kind> InboxItem::kindFromText(const QString& text)
{
    for (const auto& [k, name] : kinds) {
        if (text == QLatin1String(name))
            return k;
    }
    return std::nullopt;
}
