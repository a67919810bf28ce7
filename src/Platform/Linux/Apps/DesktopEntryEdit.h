#pragma once

#include <QByteArray>

// Edits of a desktop entry's bytes that keep every other byte as it stands (comments, other groups,
// localized keys, line ends, a missing final newline). No line is ever made from a value read: the
// only line written is "Hidden=true".
namespace DesktopEntryEdit {

// "Hidden=true" in the main group, in place of any Hidden line there; none when there is no main group.
[[nodiscard]] QByteArray hide(const QByteArray& text, bool* ok = nullptr);
// The main group without its Hidden lines and without a false X-GNOME-Autostart-enabled.
[[nodiscard]] QByteArray show(const QByteArray& text);

} // namespace DesktopEntryEdit
