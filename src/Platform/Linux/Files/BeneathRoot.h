#pragma once

#include "Platform/Linux/Common/UniqueFd.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reaching a folder only beneath one of the folders an action is allowed to touch, following no
// link on the way: an item's folder swapped for a link between a scan and an action leads nowhere.
namespace BeneathRoot {

// The folder, opened as a path descriptor, when it is one of `roots` or lies beneath one of them;
// an invalid descriptor otherwise.
[[nodiscard]] UniqueFd openFolder(const QString& folder, const QStringList& roots);

// The file name as the file system has it; empty when the path names no entry of a folder.
[[nodiscard]] QByteArray entryName(const QString& path);

} // namespace BeneathRoot
