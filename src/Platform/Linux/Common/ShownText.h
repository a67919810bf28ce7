#pragma once

#include <QByteArray>
#include <QString>

// Text that comes from outside the app (the firmware's tables, a unit's description, a desktop
// entry's name, a process's name) and is shown to the user or written down: its control characters
// (an escape sequence, a line break, a bell) and the marks that turn the direction of the text around
// are taken out, runs of blanks are made one space, and what is left is cut at `cap` characters,
// never in the middle of one, with an ellipsis.
namespace ShownText {

inline constexpr qsizetype defaultCap = 200;

[[nodiscard]] QString clean(const QString& text, qsizetype cap = defaultCap);
// The same for bytes read as UTF-8, given back as UTF-8.
[[nodiscard]] QByteArray cleanUtf8(const QByteArray& text, qsizetype cap = defaultCap);

} // namespace ShownText
