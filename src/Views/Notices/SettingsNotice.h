#pragma once

#include "Stores/Toast.h"

// What the user is told, once per kind, when the settings' file keeps their settings out: a toast
// long enough to be read, since nothing else shows it.
namespace SettingsNotice {

inline constexpr double duration = 8;

// The file could not be read (the settings run on their defaults), or a change could not be written.
enum class Kind { unreadable, unwritten };

[[nodiscard]] Toast toast(Kind kind);

} // namespace SettingsNotice
