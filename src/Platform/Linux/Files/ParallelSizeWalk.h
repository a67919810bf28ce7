#pragma once

#include "Platform/UserFiles.h"

#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>

// Allocated sizes of folder trees, each folder read by its own job on a dedicated pool, so a deep
// or wide tree is walked by every core at once. No job ever waits on another: the last job of a
// tree to end reports it. Stopping (the app's exit) ends every walk at its next entry.
class ParallelSizeWalk {
public:
    explicit ParallelSizeWalk(int threads = 0);
    ~ParallelSizeWalk(); // stops the walks and waits for their jobs

    ParallelSizeWalk(const ParallelSizeWalk&) = delete;
    ParallelSizeWalk& operator=(const ParallelSizeWalk&) = delete;

    void measure(const QString& path, std::function<bool()> pastDeadline,
                 std::function<void(UserFiles::SizeWalk)> done);
    // A file with several names counts once across every measure made from one start to the next.
    void startMeasures();

    // How many entries a walk reads between two looks at its deadline.
    static constexpr int64_t entriesPerDeadlineCheck = 500;

private:
    struct Links;
    struct Tree;
    void walkFolder(const std::shared_ptr<Tree>& tree, QByteArray path);
    void finishJob(const std::shared_ptr<Tree>& tree);

    QThreadPool m_pool;
    std::atomic<bool> m_stopping = false;
    std::mutex m_linksMutex;
    std::shared_ptr<Links> m_links;
};
