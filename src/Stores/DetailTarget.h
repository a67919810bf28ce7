#pragma once

#include "Stores/Screen.h"
#include "System/AppUsage.h"

#include <QString>

// The subject of the solutions screen.
struct DetailTarget {
    QString key; // the app's history key (see appHistoryKey)
    QString name;
    AppUsage::Kind kind = AppUsage::Kind::app;
    Screen origin = Screen::home; // where its back button returns

    bool operator==(const DetailTarget&) const = default;
};
