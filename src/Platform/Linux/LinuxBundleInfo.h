#pragma once

#include "Platform/BundleInfo.h"

// The program's information values. A build for this system carries no information dictionary, so
// every key is missing and each reader falls back to its default.
class LinuxBundleInfo final : public BundleInfo {
public:
    std::optional<QString> string(const QString& key) const override;
};
