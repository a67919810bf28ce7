#pragma once

#include "Platform/UserFiles.h"

#include <QDir>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QSet>

#include <memory>
#include <thread>

// The user's files from tables the test fills in. A measure answers from `sizes` at once (0,
// complete, for a path it does not know), except for a `blocked` path, whose answer comes from a
// thread of its own once the test calls release().
class FakeUserFiles final : public UserFiles {
public:
    QMap<Place, Folder> folders;             // place -> its folders
    QMap<Place, Listing> placeListings;      // place -> its entries
    QHash<QString, Listing> listings;        // folder path -> its entries
    QHash<QString, Entry> entries;           // path -> facts
    QHash<QString, std::vector<Entry>> trees; // walk root -> every entry beneath, depth first
    QHash<QString, SizeWalk> sizes;
    QSet<QString> blocked;
    QSet<QString> readable;                  // probes that open
    QStringList probes;
    Volume volume{QStringLiteral("Disque"), 500'000'000'000, 120'000'000'000};
    std::optional<QString> ownCache;
    QMap<Place, AppFolder> appFolders;       // place -> the apps' folder
    QSet<QString> brokenLinks;               // entries that lead nowhere
    QHash<QString, QString> programs;        // launch item -> the program it starts
    QStringList shared;
    QStringList revealed;
    int settingsOpened = 0;

    ~FakeUserFiles() override { release(); }

    // Maps a place to one folder, listed and acted beneath.
    void map(Place place, const QString& path) { folders[place] = Folder{{path}, {path}}; }
    // Adds an entry to a place's listing (and to the entries), with its measured size.
    Entry& add(Place place, Entry entry, std::optional<SizeWalk> size = std::nullopt)
    {
        return addTo(placeListings[place], std::move(entry), size);
    }
    // Adds an entry to a folder's listing, given by its path.
    Entry& add(const QString& folder, Entry entry, std::optional<SizeWalk> size = std::nullopt)
    {
        return addTo(listings[folder], std::move(entry), size);
    }

    void release()
    {
        for (std::thread& t : m_threads)
            if (t.joinable()) {
                m_gate.release();
                t.join();
            }
        m_threads.clear();
    }

    int measured() const
    {
        QMutexLocker lock(&m_mutex);
        return m_measured;
    }

    Folder folder(Place place) const override { return folders.value(place); }
    bool exists(const QString& path) const override
    {
        if (entries.contains(path) || listings.contains(path))
            return true;
        for (const Folder& f : folders)
            if (f.listed.contains(path))
                return true;
        return false;
    }
    bool leadsSomewhere(const QString& path) const override
    {
        return entries.contains(path) && !brokenLinks.contains(path);
    }
    AppFolder appFolder(Place place) const override { return appFolders.value(place); }
    QStringList sharedFolders() const override { return shared; }
    std::optional<QString> ownCacheFolder() const override { return ownCache; }
    Listing list(Place place) const override { return placeListings.value(place); }
    Listing list(const QString& folder) const override { return listings.value(folder); }
    std::optional<Entry> entry(const QString& path) const override
    {
        const auto it = entries.constFind(path);
        if (it != entries.cend())
            return *it;
        return std::nullopt;
    }
    void walk(const QString& root, const std::function<Visit(const Entry&)>& visit) const override
    {
        QStringList skipped;
        for (const Entry& e : trees.value(root)) {
            if (std::any_of(skipped.begin(), skipped.end(), [&e](const QString& s) { return e.path.startsWith(s + '/'); }))
                continue;
            const Visit next = visit(e);
            if (next == Visit::stop)
                return;
            if (next == Visit::skip && e.isDirectory)
                skipped << e.path;
        }
    }
    void measure(const QString& path, std::function<bool()>, std::function<void(SizeWalk)> done) const override
    {
        {
            QMutexLocker lock(&m_mutex);
            ++m_measured;
        }
        const SizeWalk walk = sizes.value(path, SizeWalk{});
        if (blocked.contains(path)) {
            m_threads.emplace_back([this, walk, done = std::move(done)] {
                m_gate.acquire();
                done(walk);
            });
            return;
        }
        done(walk);
    }
    Volume startVolume() const override { return volume; }
    std::optional<QString> launchItemProgram(const QString& path) const override
    {
        return programs.contains(path) ? std::optional(programs.value(path)) : std::nullopt;
    }
    QStringList privacyProbes() const override { return probes; }
    bool canOpenForReading(const QString& path) const override { return readable.contains(path); }
    void openPrivacySettings() override { ++settingsOpened; }
    void reveal(const QString& path) override { revealed << path; }

private:
    Entry& addTo(Listing& listing, Entry entry, std::optional<SizeWalk> size)
    {
        if (entry.displayName.isEmpty())
            entry.displayName = entry.path.section(QLatin1Char('/'), -1);
        sizes[entry.path] = size.value_or(SizeWalk{entry.allocated, true, 0});
        entries[entry.path] = entry;
        listing.entries.push_back(entry);
        return listing.entries.back();
    }

    mutable QMutex m_mutex;
    mutable int m_measured = 0;
    mutable QSemaphore m_gate;
    mutable std::vector<std::thread> m_threads;
};
