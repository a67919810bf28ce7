#pragma once

#include <QHash>
#include <QString>

// The notes of the background tasks and system items the platform names (ProcessSample::role). The
// pauser's task names are names of the same vocabulary and must be spelled the same.
namespace BackgroundTasks {

// Task or item name → the note shown on its row.
[[nodiscard]] const QHash<QString, QString>& notes();

} // namespace BackgroundTasks
