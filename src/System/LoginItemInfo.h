#pragma once

#include <QString>

// A login item as the desktop lists it.
struct LoginItemInfo {
    QString name;
    QString path;
    bool hidden = false;

    bool operator==(const LoginItemInfo&) const = default;
};
