#pragma once

#include "Platform/AppFiles.h"

// The app's files under the user's data home ($XDG_DATA_HOME, usually ~/.local/share).
class XdgAppFiles final : public AppFiles {
public:
    XdgAppFiles(); // the folder named after the application (its name, else its executable's)
    explicit XdgAppFiles(QString folder);

    QString dataFolder() const override;
    Read read(const QString& path) const override;
    bool writeAtomically(const QString& path, const QByteArray& data) const override;
    bool keepAside(const QString& path) const override;

private:
    QString m_folder;
};
