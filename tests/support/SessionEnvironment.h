#pragma once

#include "PrivateDesktop.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// What a program started by a test sees: the test's own desktop and session bus, and a home of the
// test's own with its configuration, data and cache folders inside it.
inline QProcessEnvironment sessionEnvironment(const PrivateDesktop& desktop, const QString& busAddress,
                                              const QTemporaryDir& home)
{
    QProcessEnvironment env = desktop.environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    return env;
}
