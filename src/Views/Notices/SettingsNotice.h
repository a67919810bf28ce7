#pragma once

#include "Platform/Defaults.h"
#include "Stores/Toast.h"

// What the user is told, once per kind, when the settings' file keeps their settings out: a toast
// long enough to be read, since nothing else shows it.
namespace SettingsNotice {

inline constexpr double duration = 8;

[[nodiscard]] Toast toast(Defaults::Trouble trouble);

} // namespace SettingsNotice
