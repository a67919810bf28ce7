#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class DiskScanner;
class UserFiles;

// What belongs to one installed app: its bundle and what it left in the user's folders (data,
// caches, logs, settings, autostart entries, its isolated data when allowed), each with a French
// label and its size. Holds no state; `find` and `locate` block and never run on the main thread.
class AppLeftovers {
public:
    struct Part {
        QString url;
        QString label;
        int64_t size = 0; // 0 when the measure did not come back in time
        bool isApp = false;

        bool operator==(const Part&) const = default;
    };

    // A leftover before measuring: where it is and the folder beneath which it may be moved.
    struct Item {
        QString url;
        QString label;
        QString root;

        bool operator==(const Item&) const = default;
    };

    static constexpr double measureTimeout = 5;
    static constexpr double measureBudget = 10;

    AppLeftovers(UserFiles& files, const DiskScanner& scanner) : m_files(files), m_scanner(scanner) {}

    // The app part first, then the leftovers, larger first (ties in the order they were found).
    // `otherName` is the other name the app's files go by (its program's), looked for beside the
    // display name; empty when it has none. `program` is what starts the app: a launch item that
    // starts it is the app's own, whatever its name; empty when unknown.
    [[nodiscard]] std::vector<Part> find(const QString& appURL, const QString& bundleID, const QString& name,
                                         bool includeContainers, const QString& otherName = {},
                                         const QString& program = {}) const;
    // The leftovers that exist now, in the order they are looked for; nothing measured.
    [[nodiscard]] std::vector<Item> locate(const QString& appURL, const QString& bundleID, const QString& name,
                                           bool includeContainers, const QString& otherName = {},
                                           const QString& program = {}) const;

    // A name may stand for one app's item only when it cannot reach outside its folder nor be hidden.
    [[nodiscard]] static bool usableKey(const QString& key);
    // Items of equal size keep their order.
    static void sortBySize(std::vector<Part>& leftovers);

private:
    UserFiles& m_files;
    const DiskScanner& m_scanner;
};
