#pragma once

#include "System/AppUsage.h"

#include <QString>

// The key under which an app's curves are kept and its solutions screen is opened: its bundle
// identifier, or "task:" and its name when it has none.
[[nodiscard]] QString appHistoryKey(const AppUsage& app);
