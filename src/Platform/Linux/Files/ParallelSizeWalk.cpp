/*
 * Measures a path with one lstat on the caller's thread: a plain file or a missing path is
 * answered at once through done, while a folder becomes a shared Tree that pool jobs work through.
 * Each job sums the blocks of its own files, starts a further job for a subfolder, and adds its
 * sum to the Tree before giving up its place in the jobs count. The job that brings the count to
 * zero calls done, so for a folder done runs on a pool thread. Trees begun after the same
 * startMeasures share one Links set.
 */
#include "Platform/Linux/Files/ParallelSizeWalk.h"

#include "Platform/Linux/Common/FileName.h"
#include "Platform/Linux/Common/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_set>

namespace {

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

struct FileIdHash {
    size_t operator()(const FileId& id) const { return std::hash<uint64_t>()(uint64_t(id.inode) * 31 + uint64_t(id.device)); }
};

} // namespace

// The files with several names met by the measures since the last start: each counts once, in the
// first measure that meets it.
struct ParallelSizeWalk::Links {
    std::mutex mutex;
    std::unordered_set<FileId, FileIdHash> seen;

    // True the first time the file is met.
    bool first(const struct stat& st)
    {
        // A file with one name cannot be met twice, so it skips the lock. A folder's link count
        // does not tell of extra names and is ignored.
        if (st.st_nlink <= 1 || S_ISDIR(st.st_mode))
            return true;
        const std::lock_guard lock(mutex);
        return seen.insert({st.st_dev, st.st_ino}).second;
    }
};

struct ParallelSizeWalk::Tree {
    dev_t device = 0;
    std::function<bool()> pastDeadline;
    std::function<void(UserFiles::SizeWalk)> done;
    std::atomic<int64_t> size = 0;
    std::atomic<int64_t> entries = 0;
    std::atomic<int> unreadable = 0;
    // Jobs queued or running for this tree; measure sets it to 1 for the top folder before
    // starting that job.
    std::atomic<int> jobs = 0;
    std::atomic<bool> stopped = false;
    std::shared_ptr<Links> links;
};

ParallelSizeWalk::ParallelSizeWalk(int threads)
    : m_links(std::make_shared<Links>())
{
    if (threads > 0)
        m_pool.setMaxThreadCount(threads);
}

ParallelSizeWalk::~ParallelSizeWalk()
{
    // Raised before the wait, so queued jobs end on entry instead of reading their folders. The
    // wait is needed because the jobs hold this.
    m_stopping = true;
    m_pool.waitForDone();
}

void ParallelSizeWalk::startMeasures()
{
    const std::lock_guard lock(m_linksMutex);
    // A new set replaces the old one instead of clearing it: walks still under way keep theirs
    // through their own pointer.
    m_links = std::make_shared<Links>();
}

void ParallelSizeWalk::measure(const QString& path, std::function<bool()> pastDeadline,
                               std::function<void(UserFiles::SizeWalk)> done)
{
    std::shared_ptr<Links> links;
    {
        const std::lock_guard lock(m_linksMutex);
        links = m_links;
    }
    const QByteArray bytes = FileName::encode(path);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0) {
        done({0, true, 0});
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks
        // give 4096 bytes. A further name of a file already counted gives 0.
        done({links->first(st) ? int64_t(st.st_blocks) * 512 : 0, true, 0});
        return;
    }
    auto tree = std::make_shared<Tree>();
    tree->links = std::move(links);
    tree->device = st.st_dev;
    tree->pastDeadline = std::move(pastDeadline);
    tree->done = std::move(done);
    tree->jobs = 1;
    m_pool.start([this, tree, bytes] { walkFolder(tree, bytes); });
}

void ParallelSizeWalk::finishJob(const std::shared_ptr<Tree>& tree)
{
    // fetch_sub returns the count before the subtraction: three jobs ending see 3, 2 and 1, and
    // the one that sees 1 reports.
    if (tree->jobs.fetch_sub(1) != 1)
        return;
    tree->done({tree->size.load(), !tree->stopped.load(), tree->unreadable.load()});
}

void ParallelSizeWalk::walkFolder(const std::shared_ptr<Tree>& tree, QByteArray path)
{
    if (tree->stopped || m_stopping) {
        tree->stopped = true;
        finishJob(tree);
        return;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat self {};
    // A folder on another device ends its job without adding to the size or to unreadable; a
    // failed open does add to unreadable.
    if (fd < 0 || ::fstat(fd, &self) != 0 || self.st_dev != tree->device) {
        if (fd >= 0)
            ::close(fd);
        else
            ++tree->unreadable;
        finishJob(tree);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    // On success the DIR owns fd and closedir closes it; on failure fd is still this job's to
    // close.
    if (!dir) {
        ::close(fd);
        ++tree->unreadable;
        finishJob(tree);
        return;
    }
    int64_t sum = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // The count is shared by the tree's jobs and each entry gets its own number, so one job
        // alone lands on 500, the next check falls at 1000, and so on.
        const int64_t count = tree->entries.fetch_add(1) + 1;
        if (count % entriesPerDeadlineCheck == 0 && (m_stopping || tree->pastDeadline()))
            tree->stopped = true;
        if (tree->stopped)
            break;
        if (entry->d_type == DT_DIR) {
            // Folders add nothing of their own; the child job checks its file system when it opens.
            QByteArray child = path;
            child.append('/').append(name);
            // Raised before the child starts and while this job still holds its own place, so the
            // count cannot touch zero with a child pending.
            ++tree->jobs;
            m_pool.start([this, tree, child = std::move(child)]() mutable { walkFolder(tree, std::move(child)); });
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Reached when the file system gives no entry type in d_type. The stat is at hand here, so
        // a folder on another device is left out without starting a job.
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev == tree->device) {
                QByteArray child = path;
                child.append('/').append(name);
                ++tree->jobs;
                m_pool.start([this, tree, child = std::move(child)]() mutable { walkFolder(tree, std::move(child)); });
            }
            continue;
        }
        if (tree->links->first(st))
            sum += int64_t(st.st_blocks) * 512;
    }
    ::closedir(dir);
    // Must come before finishJob, or the last job could report a size without this sum. A stopped
    // walk adds what it had so far.
    tree->size += sum;
    finishJob(tree);
}
