/*
 * Answers lookups of two bundle keys from a version and a build string fixed at compile time, and
 * shares one instance through BundleInfo::main().
 */
#include "Platform/Linux/Apps/LinuxBundleInfo.h"

#ifndef SORVEL_VERSION
#define SORVEL_VERSION ""
#endif
#ifndef SORVEL_BUILD
#define SORVEL_BUILD ""
#endif

const BundleInfo& BundleInfo::main()
{
    // Built on the first call and kept until the program exits, so callers may hold the reference.
    static const LinuxBundleInfo info;
    return info;
}

LinuxBundleInfo::LinuxBundleInfo()
    : LinuxBundleInfo(QStringLiteral(SORVEL_VERSION), QStringLiteral(SORVEL_BUILD))
{
}

LinuxBundleInfo::LinuxBundleInfo(QString version, QString build)
    : m_version(std::move(version))
    , m_build(std::move(build))
{
}

std::optional<QString> LinuxBundleInfo::string(const QString& key) const
{
    const QString* value = key == QLatin1String("CFBundleShortVersionString") ? &m_version
                           : key == QLatin1String("CFBundleVersion")          ? &m_build
                                                                              : nullptr;
    if (!value || value->isEmpty())
        return std::nullopt;
    return *value;
}
