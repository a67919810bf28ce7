#pragma once

#include "Platform/CallApps.h"

// Which desktop entries (their ids, native packages and flatpaks alike) are the video-call and capture
// apps the program's table names.
class DesktopCallApps final : public CallApps {
public:
    std::optional<QString> tableIdentifier(const QString& bundleID) const override;
};
