/*
 * Converts a notice's kind to its stored text and back through one table, so the two directions
 * agree; a kind added to the enum needs its pair here.
 */
#include "Stores/InboxItem.h"

#include "System/EnumText.h"

namespace {

using Kind = InboxItem::Kind;

constexpr EnumText kindTexts{std::array{
    std::pair{Kind::slowdown, "slowdown"}, std::pair{Kind::startup, "startup"}, std::pair{Kind::disk, "disk"},
    std::pair{Kind::battery, "battery"}, std::pair{Kind::health, "health"}, std::pair{Kind::heat, "heat"}}};

} // namespace

QString InboxItem::kindText(Kind kind)
{
    return kindTexts.text(kind);
}

std::optional<InboxItem::Kind> InboxItem::kindFromText(const QString& text)
{
    return kindTexts.value(text);
}
