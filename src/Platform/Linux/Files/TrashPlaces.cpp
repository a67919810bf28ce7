/*
 * Finds, checks and creates the Trash folders a user may use. localMounts gives the candidate
 * volumes, volumeTrash picks between the two folder layouts on one of them, and usable is the
 * check that each Trash passes before it is returned. existing and owning pass false for create
 * and leave the disk as it is; forItem passes true and may make folders. The mount table is read
 * afresh on each call, so nothing is remembered between calls.
 */
#include "Platform/Linux/Files/TrashPlaces.h"

#include "Platform/Linux/Files/MountTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

QByteArray bytes(const QString& path)
{
    return QFile::encodeName(path);
}

bool lstatOf(const QString& path, struct stat& st)
{
    return ::lstat(bytes(path).constData(), &st) == 0;
}

bool remote(const QByteArray& type)
{
    static const QList<QByteArray> types = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p",
                                            "ceph", "glusterfs", "davfs", "sshfs", "lustre", "gfs2", "ocfs2"};
    // fuseblk counts as remote too, so a disk mounted through a FUSE driver gets no Trash of its
    // own here.
    return type == "fuse" || type.startsWith("fuse.") || type == "fuseblk" || types.contains(type);
}

bool pseudo(const QByteArray& type)
{
    static const QList<QByteArray> types = {"proc", "sysfs", "devpts", "cgroup", "cgroup2", "securityfs",
                                            "debugfs", "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs",
                                            "configfs", "fusectl", "autofs", "binfmt_misc", "efivarfs",
                                            "rpc_pipefs", "nsfs", "selinuxfs"};
    return types.contains(type);
}

} // namespace

std::vector<QString> TrashPlaces::localMounts() const
{
    std::vector<QString> mounts;
    const std::optional<MountTable> table = MountTable::read(m_folders.mounts);
    if (!table)
        return mounts;
    for (const MountTable::Mount& mount : table->mounts) {
        if (remote(mount.type) || pseudo(mount.type))
            continue;
        // Mounts stacked on one target appear several times in the table; the target is kept once.
        if (std::find(mounts.begin(), mounts.end(), mount.target) == mounts.end())
            mounts.push_back(mount.target);
    }
    // A nested mount such as "/mnt/a/b" comes before "/mnt/a", and "/" comes last, so a search
    // that stops at its first match finds the innermost volume. Equal lengths keep the table's
    // order.
    std::stable_sort(mounts.begin(), mounts.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return mounts;
}

// Tells whether the directory is a Trash with both its subfolders, making what is missing when
// create is set. mkdir makes one level, so the parent must exist already.
bool TrashPlaces::usable(const QString& directory, bool create) const
{
    struct stat st {};
    if (!lstatOf(directory, st)) {
        // errno is looked at before any other system call can change it: just a missing folder is
        // made, not one that could not be examined. The second lstat fills st for the checks
        // below.
        if (!create || errno != ENOENT || ::mkdir(bytes(directory).constData(), 0700) != 0 || !lstatOf(directory, st))
            return false;
    }
    // lstat does not follow links, so a symbolic link in place of the folder is refused here,
    // whatever it points to.
    if (!S_ISDIR(st.st_mode) || st.st_uid != m_folders.uid)
        return false;
    for (const char* sub : {"/files", "/info"}) {
        struct stat inner {};
        const QString path = directory + QLatin1String(sub);
        if (!lstatOf(path, inner)) {
            if (!create || ::mkdir(bytes(path).constData(), 0700) != 0 || !lstatOf(path, inner))
                return false;
        }
        if (!S_ISDIR(inner.st_mode))
            return false;
    }
    return true;
}

std::optional<TrashPlaces::Place> TrashPlaces::volumeTrash(const QString& top, bool create) const
{
    // Empty for "/", so that the names below come out as "/.Trash" and not "//.Trash".
    const QString base = top == QLatin1String("/") ? QString() : top;
    const QString shared = base + QStringLiteral("/.Trash");
    struct stat st {};
    // The sticky bit keeps users from removing or renaming each other's folders in the shared one.
    // A link named .Trash fails the folder test.
    if (lstatOf(shared, st) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString mine = shared + QLatin1Char('/') + QString::number(m_folders.uid);
        // The user's folder inside the shared one is taken if complete but is not created, even
        // when create is set; the search then goes on to the user's own top folder.
        if (usable(mine, false))
            return Place{top, mine, false};
    }
    const QString own = base + QStringLiteral("/.Trash-") + QString::number(m_folders.uid);
    if (usable(own, create))
        return Place{top, own, false};
    return std::nullopt;
}

std::vector<TrashPlaces::Place> TrashPlaces::existing() const
{
    std::vector<Place> places;
    const QString home = m_folders.homeTrash();
    if (usable(home, false))
        places.push_back({QString(), home, true});
    for (const QString& top : localMounts()) {
        if (std::optional<Place> place = volumeTrash(top, false))
            places.push_back(*place);
    }
    return places;
}

std::optional<TrashPlaces::Place> TrashPlaces::forItem(dev_t device, const QString& path) const
{
    // The home Trash serves the items of its own file system: the nearest folder of it that exists
    // tells which one that is.
    const QString home = m_folders.homeTrash();
    QString probe = home;
    struct stat st {};
    // Climbs one level at a time until something exists: with "share" missing,
    // "/home/u/.local/share/Trash" is tried, then ".../share", then "/home/u/.local". st then
    // describes that folder, and its device is where the Trash would be made.
    while (!lstatOf(probe, st) && probe.size() > 1)
        probe = QDir::cleanPath(probe + QStringLiteral("/.."));
    if (st.st_dev == device) {
        // usable makes just the Trash and its two subfolders, so the folders above must be there
        // first.
        if (!QDir().mkpath(m_folders.dataHome))
            return std::nullopt;
        if (usable(home, true))
            return Place{QString(), home, true};
        // An item on the home Trash's own device is not offered a volume Trash when the home one
        // fails.
        return std::nullopt;
    }
    for (const QString& top : localMounts()) {
        const bool beneath = top == QLatin1String("/") || path.startsWith(top + QLatin1Char('/'));
        struct stat topStat {};
        // The device is compared as well as the path, since a path beneath a mount point may still
        // lie on another file system mounted deeper.
        if (!beneath || !lstatOf(top, topStat) || topStat.st_dev != device)
            continue;
        return volumeTrash(top, true);
    }
    return std::nullopt;
}

std::optional<TrashPlaces::Place> TrashPlaces::owning(const QString& filesFolder) const
{
    const QString clean = QDir::cleanPath(filesFolder);
    if (!clean.endsWith(QStringLiteral("/files")))
        return std::nullopt;
    // Drops "/files", which is 6 characters, leaving the Trash itself.
    const QString directory = clean.chopped(6);
    if (directory == QDir::cleanPath(m_folders.homeTrash()))
        return usable(directory, false) ? std::optional(Place{QString(), directory, true}) : std::nullopt;
    for (const QString& top : localMounts()) {
        std::optional<Place> place = volumeTrash(top, false);
        // Being named like a Trash is not enough: the directory must be the one volumeTrash would
        // choose on one of the local mounts.
        if (place && place->directory == directory)
            return place;
    }
    return std::nullopt;
}
