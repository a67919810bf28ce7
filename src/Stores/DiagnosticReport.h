#pragma once

#include "Stores/WriteQueue.h"
#include "Stores/AlertSensitivity.h"
#include "System/BatteryStatus.h"
#include "System/LoginItem.h"
#include "System/MachineInfo.h"
#include "System/BatteryHealthReport.h"
#include "System/MachineState.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class FullDiskAccess;
class HistoryStore;
class Preferences;
class SystemMonitor;
class QWidget;
struct SystemSnapshot;


// The short plain-text report that helps understand a problem on the user's machine, saved where the
// user chooses. It says which machine, which version, what the app may do, the last measures and the
// settings; never a host, a user, a path, an identifier, a process number or more than five app names.
class DiagnosticReport final : public QObject {
    Q_OBJECT

public:
    struct App {
        QString name;
        uint64_t memory = 0;
        double cpu = 0;
    };

    struct Measures {
        double load = 0;
        MachineState state = MachineState::fluid;
        double cpu = 0;
        uint64_t memoryUsed = 0;
        uint64_t memoryTotal = 0;
        int64_t diskAvailable = 0;
        int64_t diskTotal = 0;
        std::vector<App> apps; // at most five, heaviest first
        std::optional<BatteryStatus> battery;
    };

    // Everything the text is made of, read at one moment.
    struct Facts {
        QDateTime date;
        std::optional<QString> version;
        std::optional<QString> build;
        QString model;
        QString chip;
        uint64_t memory = 0;
        QString system;
        bool fullDiskAccess = false;
        LoginItem::Status login = LoginItem::Status::disabled;
        std::optional<Measures> measures; // none before the first snapshot
        std::optional<BatteryHealthReport> batteryReport;
        bool showMenuBarIcon = true;
        bool showCPUInMenuBar = false;
        bool alertsEnabled = true;
        AlertSensitivity sensitivity{};
        bool autoPauseBackgroundTasks = false;
        bool autoThrottleApps = true;
        bool videoCallMode = true;
        int protectedApps = 0;
        int historyEntries = 0;
    };

    // Asks the user where to save; answers once, on the main thread, with the chosen path or none.
    using Chooser = std::function<void(QWidget* window, std::function<void(std::optional<QString>)> chosen)>;

    struct Services {
        SystemMonitor& monitor;
        Preferences& preferences;
        HistoryStore& history;
        const MachineInfo& mac;
        FullDiskAccess& fullDiskAccess;
        LoginItem& loginItem;
        BatteryHealthReport::Cache& batteryReport;
        std::function<QDateTime()> now;
        std::optional<QString> version;
        std::optional<QString> build;
        std::function<void(const QString& path)> reveal; // shows the saved file in the file manager
        Chooser chooser;
    };

    static inline const QString proposedName = QStringLiteral("Diagnostic Sorvel.txt");

    explicit DiagnosticReport(Services services, QObject* parent = nullptr);
    ~DiagnosticReport() override;

    [[nodiscard]] const std::optional<QString>& version() const { return m_services.version; }
    [[nodiscard]] const std::optional<QString>& build() const { return m_services.build; }

    // The facts of this moment. Main thread.
    [[nodiscard]] Facts facts() const;

    // Asks where, then builds the text and writes it there on a worker. `done` hears, on the main
    // thread while `context` lives, whether the file was written; a cancelled choice calls nothing.
    // A written file is shown in the file manager.
    void save(QWidget* window, QObject* context, std::function<void(bool written)> done);

    // The whole report, one line feed after each line.
    [[nodiscard]] static QString text(const Facts& facts, const QLocale& locale = QLocale::system());
    // The file's bytes: UTF-8, no byte-order mark.
    [[nodiscard]] static QByteArray bytes(const Facts& facts, const QLocale& locale = QLocale::system());
    // The measures a snapshot gives; the app names made single-line.
    [[nodiscard]] static Measures measures(const SystemSnapshot& snapshot);
    // A name from outside made fit for one line: line breaks and control characters become spaces.
    [[nodiscard]] static QString oneLine(const QString& name);
    [[nodiscard]] static QString statusName(LoginItem::Status status);
    // Written whole or not at all; an existing file is replaced. Any thread.
    [[nodiscard]] static bool write(const QString& path, const QByteArray& bytes);

private:
    Services m_services;
    WriteQueue m_writes{QStringLiteral("le diagnostic")};
};
