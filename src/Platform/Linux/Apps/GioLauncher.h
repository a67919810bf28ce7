#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Starts an application from its desktop entry through GIO, with the addresses to open, the way the
// desktop's launchers do, and without a startup-notification id: the window manager decides whether
// the app comes to the front. Blocks while the launch is set up: workers only.
namespace GioLauncher {

// False when the entry cannot be read or the launch fails. `display`: the X display the app gets;
// empty for the one the environment names.
[[nodiscard]] bool launch(const QString& entryPath, const QStringList& uris, const QByteArray& display);

} // namespace GioLauncher
