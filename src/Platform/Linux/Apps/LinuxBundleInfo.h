#pragma once

#include "Platform/BundleInfo.h"

// The program's information values. A build for this system carries no information dictionary: the
// version comes from the project and the build number from the build's configuration; every other
// key is missing and its reader falls back to its default.
class LinuxBundleInfo final : public BundleInfo {
public:
    LinuxBundleInfo();
    // An empty value reads as missing.
    LinuxBundleInfo(QString version, QString build);

    std::optional<QString> string(const QString& key) const override;

private:
    QString m_version;
    QString m_build;
};
