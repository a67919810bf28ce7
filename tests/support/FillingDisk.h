#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <unistd.h>

// write(2) on a disk with a set amount of room left: a write beyond it is cut short, then refused
// with ENOSPC, as a full disk does. Unlimited until `room` is set.
struct FillingDisk {
    std::atomic<qint64> room = -1;

    ssize_t operator()(int fd, const void* data, size_t size)
    {
        const qint64 left = room.load();
        if (left < 0)
            return ::write(fd, data, size);
        const size_t n = std::min<size_t>(size, size_t(left));
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t written = ::write(fd, data, n);
        if (written > 0)
            room -= written;
        return written;
    }

    // The write primitive to hand the file layer; the disk must outlive it.
    auto call()
    {
        return [this](int fd, const void* data, size_t size) { return (*this)(fd, data, size); };
    }
};
