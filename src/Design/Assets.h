#pragma once

#include <QString>

// Where the fetched fonts and icons live: an "assets/node_modules" folder beside the executable when
// the app is installed that way, else the build tree's copy.
namespace Assets {

[[nodiscard]] QString root();

} // namespace Assets
