#pragma once

#include "Platform/Workspace.h"

// The addresses and files the core opens are those of another system's settings (its software
// update page and pane): this desktop has no counterpart, and handing them to a generic opener
// would only show an error. Nothing opens.
class LinuxWorkspace final : public Workspace {
public:
    bool openAddress(const QString& address) override;
    bool openFile(const QString& path) override;
};
