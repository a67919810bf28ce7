/*
 * Translates kinds to text and back by searching one shared table, so the two directions cannot
 * disagree.
 */
#include "Actions/HistoryEntry.h"

#include <array>
#include <utility>

namespace {

// A kind left out of this table gives an empty string, and its text gives nullopt.
constexpr std::array kinds{
    std::pair{HistoryEntry::Kind::lighten, "lighten"}, std::pair{HistoryEntry::Kind::cleaning, "cleaning"},
    std::pair{HistoryEntry::Kind::startup, "startup"}, std::pair{HistoryEntry::Kind::alert, "alert"},
    std::pair{HistoryEntry::Kind::battery, "battery"},
};

} // namespace

QString HistoryEntry::kindText(Kind kind)
{
    for (const auto& [k, text] : kinds) {
        if (k == kind)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<HistoryEntry::Kind> HistoryEntry::kindFromText(const QString& text)
{
    for (const auto& [k, name] : kinds) {
        if (text == QLatin1String(name))
            return k;
    }
    return std::nullopt;
}
