#pragma once

#include "Platform/Defaults.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QVariantMap>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The user's defaults in the desktop's settings file ($XDG_CONFIG_HOME/Sorvel/Sorvel.conf, the
// format QSettings calls native on this system).
//
// The file is read once, at construction, and only when it is safe to hand to the settings parser:
// a plain file of bounded size whose encoded values cannot nest deep enough to exhaust the stack.
// Anything else is moved aside and the app starts on the registered defaults; a file with lines the
// parser skips is moved aside too, and the app goes on with what parsed. Values are then read from
// memory; each change writes them all, on a worker of its own, in order, so that a write that failed
// (a full disk) is made again at the next change. A write goes into a staged copy that is parsed
// afresh and synced before it replaces the file, so a cut write never reaches it. The first failure
// after a success is said once on standard error, and each kind of trouble once to the app.
class SettingsDefaults final : public Defaults {
public:
    // The largest settings file read: the app's own values stay far below it.
    static constexpr qint64 maxFileSize = 1024 * 1024;
    // The longest encoded value ("@Variant(...)") handed to the parser; the app never writes one,
    // an earlier version only a small dictionary.
    static constexpr qsizetype maxEncodedValue = 4096;

    SettingsDefaults();
    explicit SettingsDefaults(const QString& fileName); // an ini file, for tests
    ~SettingsDefaults() override; // waits for the writes in flight

    // Starts reading the user's file (or `fileName`) on a worker, ahead of the object: the start
    // reads it while the application object is made. The first object made for that file takes what
    // was read, waiting for it if need be; the reading is never made twice. The reading changes
    // nothing on the disk: what it finds decides about the file (moving it aside, writing it anew),
    // and the sweep of what a cut write left beside it, are the object's, made once the start knows
    // it is the session's one copy.
    static void readAhead();
    static void readAhead(const QString& fileName);

    [[nodiscard]] const QString& fileName() const { return m_fileName; }
    // Blocks until the changes made so far are written.
    void waitForWrites();

    // Whether the file (a link to one followed) may be given to the settings parser.
    [[nodiscard]] static bool isSafeToParse(const QString& fileName);

    QFuture<bool> written() override;
    void onTrouble(std::function<void(Trouble)> tell) override;

protected:
    QVariant stored(const QString& key) const override;
    void store(const QString& key, const QVariant& value) override;
    void erase(const QString& key) override;
    void storeAll(const QVariantMap& values) override;

private:
    // The file's bytes when they may be given to the settings parser (empty when there is no file).
    [[nodiscard]] static std::optional<QByteArray> safeText(const QString& fileName);
    struct Read {
        enum class Outcome {
            parsed,      // the values that parsed (none for a missing or empty file)
            unsafe,      // not given to the parser
            unreadable,  // no private copy could be made
            formatError, // parsed, with lines the parser skipped
        };
        Outcome outcome = Outcome::parsed;
        QVariantMap values;
    };
    struct ReadAhead;
    [[nodiscard]] static ReadAhead& readAheadSlot();
    // Reads the file, and changes nothing on the disk.
    [[nodiscard]] static Read read(const QString& fileName);
    void load(Read loaded);
    void write();
    void writeIf(bool changed);
    void meet(Trouble trouble);

    QString m_fileName;
    bool m_writes = true; // false when the file could neither be read safely nor moved out of the way
    QVariantMap m_values;
    std::shared_ptr<std::atomic<bool>> m_failing = std::make_shared<std::atomic<bool>>(false);
    // The troubles met and told, and who tells them; a write's failure reaches them on this thread
    // through the context, which ends with the object (after the writes).
    unsigned m_met = 0;  // a bit per trouble
    unsigned m_told = 0;
    std::function<void(Trouble)> m_tell;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    QThreadPool m_writer;
};
