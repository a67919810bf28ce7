/*
 * Answers every information key with no value, from one shared instance.
 */
#include "Platform/Linux/LinuxBundleInfo.h"

const BundleInfo& BundleInfo::main()
{
    static const LinuxBundleInfo info;
    return info;
}

std::optional<QString> LinuxBundleInfo::string(const QString&) const
{
    return std::nullopt;
}
