#pragma once

#include "Platform/LoginItemInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// One line of the journal: a change the app made (or an alert it raised), with how to reverse it.
struct HistoryEntry {
    enum class Kind { lighten, cleaning, startup, alert, battery };

    // A file moved to the Trash.
    struct FileMove {
        QString original;
        QString trashed;

        bool operator==(const FileMove&) const = default;
    };

    // A startup item that was switched off, as it must be switched back on.
    struct StartupItem {
        struct Agents {
            QStringList labels; // the launch-agent labels of one app
            bool operator==(const Agents&) const = default;
        };
        struct LoginItem {
            LoginItemInfo info;
            bool operator==(const LoginItem&) const = default;
        };
        struct Sorvel { // the app's own login item
            bool operator==(const Sorvel&) const = default;
        };

        std::variant<Agents, LoginItem, Sorvel> value;

        bool operator==(const StartupItem&) const = default;
    };

    // How a change can be reversed; the cases are listed in the order the journal knows them.
    struct Undo {
        struct ReopenApp {
            QString path; // the quit app's bundle
            bool operator==(const ReopenApp&) const = default;
        };
        struct RestoreFiles {
            std::vector<FileMove> moves;
            bool operator==(const RestoreFiles&) const = default;
        };
        struct ReenableStartup {
            std::vector<StartupItem> items;
            bool operator==(const ReenableStartup&) const = default;
        };
        struct ResumeTask {
            QString name; // the paused background task
            bool operator==(const ResumeTask&) const = default;
        };
        struct RestoreBrightness {
            double brightness = 0; // of the built-in display before dimming, 0 to 1
            bool operator==(const RestoreBrightness&) const = default;
        };
        struct DisableLowPowerMode {
            bool operator==(const DisableLowPowerMode&) const = default;
        };
        struct ReopenTabs {
            QString bundleID; // the browser
            QStringList urls;
            bool operator==(const ReopenTabs&) const = default;
        };
        struct RestoreSpeed {
            int32_t pid = 0;
            std::optional<QString> bundleID;
            bool operator==(const RestoreSpeed&) const = default;
        };

        std::variant<ReopenApp, RestoreFiles, ReenableStartup, ResumeTask, RestoreBrightness,
                     DisableLowPowerMode, ReopenTabs, RestoreSpeed>
            value;

        bool operator==(const Undo&) const = default;
    };

    QUuid id = QUuid::createUuid();
    QDateTime date;
    Kind kind = Kind::lighten;
    QString title;
    QString detail;
    std::optional<Undo> undo;
    bool undone = false;
    std::optional<QString> tag; // short closing note once the change needs no undo any more
    int64_t memoryFreed = 0;    // bytes
    int64_t diskFreed = 0;      // bytes
    int startupRemoved = 0;

    bool operator==(const HistoryEntry&) const = default;

    [[nodiscard]] static QString kindText(Kind kind);
    [[nodiscard]] static std::optional<Kind> kindFromText(const QString& text);
};
