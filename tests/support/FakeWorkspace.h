#pragma once

#include "Platform/Workspace.h"

#include <QStringList>

// Records what the core asked to open; opens what the test allows.
class FakeWorkspace final : public Workspace {
public:
    bool opensAddresses = false;
    bool opensFiles = false;
    QStringList addresses;
    QStringList files;

    bool openAddress(const QString& address) override
    {
        addresses.append(address);
        return opensAddresses;
    }
    bool openFile(const QString& path) override
    {
        files.append(path);
        return opensFiles;
    }
};
