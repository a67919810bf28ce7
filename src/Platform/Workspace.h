#pragma once

#include <QString>

// Opening places the core names by address or by file: a system settings page, a settings file.
// Each answer says whether the system opened it; where there is no counterpart, nothing opens.
class Workspace {
public:
    virtual ~Workspace() = default;

    [[nodiscard]] virtual bool openAddress(const QString& address) = 0;
    [[nodiscard]] virtual bool openFile(const QString& path) = 0;
};
