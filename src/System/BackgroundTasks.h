#pragma once

#include <QHash>
#include <QString>

// The named macOS background tasks shown as rows. The pauser's task names are keys of the same
// vocabulary and must be spelled the same.
namespace BackgroundTasks {

// macOS process name → task name (several processes can make one task). A process is matched by the
// name the system says it stands for (ProcessSample::standsFor), never by its own name.
[[nodiscard]] const QHash<QString, QString>& names();
// Task name → the note shown on its row.
[[nodiscard]] const QHash<QString, QString>& notes();

} // namespace BackgroundTasks
