#pragma once

#include <QFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <utility>

// Pictures a widget knows it will paint (its size is known before its first frame), made on the shared
// pool meanwhile and taken by the paint that asks for them, by key. Used from the main thread only;
// what runs on the pool is the `make` given, which may use nothing but its own copies. A paint that
// finds its picture not yet started runs it itself.
template <typename Key, typename T>
class MadeAhead {
public:
    explicit MadeAhead(qsizetype bound) : m_bound(bound) {}

    [[nodiscard]] bool contains(const Key& key) const { return m_jobs.contains(key); }

    // Past the bound, those asked for and never taken (widgets sized again before their paint) are let go.
    template <typename Make>
    void start(const Key& key, Make make)
    {
        if (m_jobs.size() >= m_bound)
            m_jobs.clear();
        m_jobs.insert(key, QtConcurrent::run(std::move(make)));
    }

    // The picture made for `key`, taken out of those being made; none when none was started.
    std::optional<T> take(const Key& key)
    {
        const auto it = m_jobs.find(key);
        if (it == m_jobs.end())
            return std::nullopt;
        QFuture<T> job = std::move(*it);
        m_jobs.erase(it);
        return job.result();
    }

    void clear() { m_jobs.clear(); }

private:
    QHash<Key, QFuture<T>> m_jobs;
    qsizetype m_bound;
};
