#pragma once

#include "Platform/AppFiles.h"

#include <sys/types.h>

#include <functional>

// The app's files under the user's data home ($XDG_DATA_HOME, usually ~/.local/share).
class XdgAppFiles final : public AppFiles {
public:
    // How bytes reach a file: write(2), or in tests a disk that fills up.
    using WriteCall = std::function<ssize_t(int fd, const void* data, size_t size)>;

    static constexpr qint64 maxReadSize = largestRead;

    XdgAppFiles(); // the folder named after the application (its name, else its executable's)
    explicit XdgAppFiles(QString folder, WriteCall write = {});

    QString dataFolder() const override;
    Read read(const QString& path, qint64 cap = largestRead) const override;
    bool writeAtomically(const QString& path, const QByteArray& data) const override;
    bool keepAside(const QString& path) const override;
    void removeUnfinishedWrites(const QString& path) const override;

    // The helpers the app's other files (the settings) share.
    // Moves whatever is at the path to a free name beside it, never replacing anything.
    [[nodiscard]] static bool moveAside(const QString& path);
    // Removes the temporary files a cut-short atomic write of the path left ("name.XXXXXX", and
    // "name.XXXXXX.XXXXXX" for the save file of such a temporary file).
    static void removeUnfinishedWritesOf(const QString& path);
    // A random temporary name beside the path, of the form that sweep removes.
    [[nodiscard]] static QString temporaryNameOf(const QString& path);

private:
    QString m_folder;
    WriteCall m_write;
};
