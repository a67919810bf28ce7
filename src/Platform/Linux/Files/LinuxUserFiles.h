#pragma once

#include "Platform/Linux/Files/ParallelSizeWalk.h"
#include "Platform/Linux/Files/TrashPlaces.h"
#include "Platform/Linux/Files/UserFolders.h"
#include "Platform/UserFiles.h"

#include <QDBusConnection>

// The user's files on a Linux desktop: the places mapped to the XDG folders (caches: XDG_CACHE_HOME;
// logs: the log folders of XDG_STATE_HOME's apps; app data: XDG_DATA_HOME; settings: XDG_CONFIG_HOME;
// sandboxes: ~/.var/app; startup items: the autostart folder), the home and volume Trash, `lstat`
// facts (the "date added" is the change time: set when an entry arrives in its folder, only ever
// moved forward), parallel allocated-size walks, the file manager over D-Bus. There is no privacy
// pane: opening it does nothing.
class LinuxUserFiles final : public UserFiles {
public:
    // `fileManager` is the D-Bus name of the file manager service on `bus` (tests serve one on a bus
    // of their own).
    explicit LinuxUserFiles(UserFolders folders,
                            QString fileManager = QStringLiteral("org.freedesktop.FileManager1"),
                            QDBusConnection bus = QDBusConnection::sessionBus());

    Folder folder(Place place) const override;
    bool exists(const QString& path) const override;
    std::optional<QString> ownCacheFolder() const override;
    Listing list(Place place) const override;
    Listing list(const QString& folder) const override;
    std::optional<Entry> entry(const QString& path) const override;
    bool leadsSomewhere(const QString& path) const override;
    AppFolder appFolder(Place place) const override;
    QStringList sharedFolders() const override;
    void walk(const QString& root, const std::function<Visit(const Entry&)>& visit) const override;
    void measure(const QString& path, std::function<bool()> pastDeadline,
                 std::function<void(SizeWalk)> done) const override;
    void startMeasures() const override;
    Volume startVolume() const override;
    std::optional<QString> launchItemProgram(const QString& path) const override;
    QStringList privacyProbes() const override;
    bool canOpenForReading(const QString& path) const override;
    void openPrivacySettings() override;
    void reveal(const QString& path) override;

private:
    [[nodiscard]] QStringList logFolders() const;
    [[nodiscard]] Listing listOne(const QString& folder, const std::optional<TrashPlaces::Place>& trash) const;
    [[nodiscard]] Listing listTrash(const TrashPlaces::Place& place) const;

    UserFolders m_folders;
    TrashPlaces m_trash;
    QString m_fileManager;
    QDBusConnection m_bus;
    mutable ParallelSizeWalk m_sizes;
};
