/*
 * Ties each journal kind to its fixed text through one table used in both directions, so a new
 * kind needs its pair here to be stored.
 */
#include "Stores/HistoryEntry.h"

#include "System/EnumText.h"

namespace {

using Kind = HistoryEntry::Kind;

constexpr EnumText kindTexts{std::array{
    std::pair{Kind::lighten, "lighten"}, std::pair{Kind::cleaning, "cleaning"}, std::pair{Kind::startup, "startup"},
    std::pair{Kind::alert, "alert"}, std::pair{Kind::battery, "battery"}}};

} // namespace

QString HistoryEntry::kindText(Kind kind)
{
    return kindTexts.text(kind);
}

std::optional<HistoryEntry::Kind> HistoryEntry::kindFromText(const QString& text)
{
    return kindTexts.value(text);
}
