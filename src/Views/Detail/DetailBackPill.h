#pragma once

#include "Design/BackPillStyle.h"
#include "Design/Theme.h"

// The solutions screens' back pill: an arrow and the title of the screen the user came from, which
// the tooltip names too.
inline const BackPillStyle detailBackPill{QStringLiteral("arrow.left"), 12, QFont::Bold, std::nullopt, Theme::ink,
                                          QStringLiteral("Revenir à l'écran « %1 »")};
