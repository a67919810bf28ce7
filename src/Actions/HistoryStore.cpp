#include "Actions/HistoryStore.h"

#include "Actions/HistoryFile.h"
#include "Actions/ToastCenter.h"
#include "Platform/AppFiles.h"
#include "Platform/Clock.h"

#include <QDir>
#include <QPointer>

#include <algorithm>

HistoryStore::HistoryStore(const AppFiles& files, const Clock& clock, bool persists, QObject* parent)
    : QObject(parent)
    , m_files(files)
    , m_clock(clock)
    , m_persists(persists)
    , m_filePath(QDir(files.dataFolder()).filePath(fileName))
    , m_keepAside(std::make_shared<bool>(false))
    , m_writer(fileName)
{
    // A write cut short by a kill leaves a full copy beside the journal; nothing else will remove it.
    if (m_persists)
        m_files.removeUnfinishedWrites(m_filePath);
    load();
}

HistoryStore::~HistoryStore()
{
    m_writer.waitForDone();
}

void HistoryStore::load()
{
    const AppFiles::Read read = m_files.read(m_filePath);
    switch (read.status) {
    case AppFiles::Read::Status::missing:
        return;
    case AppFiles::Read::Status::failed:
        // Unreadable now does not mean worthless: never write over it.
        *m_keepAside = true;
        return;
    case AppFiles::Read::Status::ok:
        break;
    }
    HistoryFile::Decoded decoded = HistoryFile::decode(read.data);
    // A date beyond any clock error would never expire and would count in every week: such an entry
    // reads as unreadable, and the file that holds it is kept aside.
    const QDateTime latest = m_clock.now().addSecs(futureToleranceSeconds);
    if (std::erase_if(decoded.entries, [&latest](const HistoryEntry& e) { return e.date > latest; }) > 0)
        decoded.intact = false;
    *m_keepAside = !decoded.intact;
    // Trimming keeps the first entries: a file written oldest first must not lose its newest ones.
    std::stable_sort(decoded.entries.begin(), decoded.entries.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.date > b.date; });
    m_entries = std::move(decoded.entries); // not trimmed: that waits for the next record
}

void HistoryStore::save()
{
    if (!m_persists)
        return;
    // The copy is taken here so the worker never reads the live list.
    m_writer.enqueue([files = &m_files, path = m_filePath, entries = m_entries, keepAside = m_keepAside] {
        const std::optional<QByteArray> data = HistoryFile::encode(entries);
        if (!data)
            return false; // the previous file stays; the next change tries again
        if (*keepAside) {
            if (!files->keepAside(path))
                return false; // the old file could not be kept: leave it untouched
            *keepAside = false;
        }
        return files->writeAtomically(path, *data);
    });
}

QUuid HistoryStore::record(HistoryEntry entry)
{
    const QUuid id = entry.id;
    const size_t before = m_entries.size();
    m_entries.insert(m_entries.begin(), std::move(entry));

    const QDateTime cutoff = m_clock.now().addSecs(-keptSeconds);
    std::erase_if(m_entries, [&cutoff](const HistoryEntry& e) { return e.date <= cutoff; });
    if (m_entries.size() > size_t(maxEntries))
        m_entries.resize(size_t(maxEntries));

    // An entry already too old leaves at once; the list changed only if it took others with it.
    const bool kept = !m_entries.empty() && m_entries.front().id == id;
    if (kept || m_entries.size() != before)
        Q_EMIT entriesChanged();
    save();
    return id;
}

HistoryEntry* HistoryStore::find(const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&id](const HistoryEntry& e) { return e.id == *id; });
    return it == m_entries.end() ? nullptr : &*it;
}

void HistoryStore::markUndone(const std::optional<QUuid>& id)
{
    HistoryEntry* entry = find(id);
    if (!entry)
        return;
    const bool changed = !entry->undone;
    entry->undone = true;
    if (changed)
        Q_EMIT entriesChanged();
    save();
}

void HistoryStore::finish(const std::optional<QUuid>& id, const QString& tag)
{
    HistoryEntry* entry = find(id);
    if (!entry || entry->undone || !entry->undo)
        return;
    entry->undo.reset();
    entry->tag = tag;
    Q_EMIT entriesChanged();
    save();
}

HistoryStore::WeekTotals HistoryStore::weekTotals() const
{
    const QDateTime cutoff = m_clock.now().addSecs(-weekSeconds);
    WeekTotals totals;
    for (const HistoryEntry& e : m_entries) {
        if (e.date > cutoff && !e.undone) {
            totals.memory += e.memoryFreed;
            totals.disk += e.diskFreed;
            totals.startup += e.startupRemoved;
        }
    }
    return totals;
}

void HistoryStore::waitForWrites()
{
    m_writer.waitForDone();
}

void HistoryStore::replaceUndo(const QUuid& id, HistoryEntry::Undo undo)
{
    HistoryEntry* entry = find(id);
    if (!entry || entry->undone)
        return;
    entry->undo = std::move(undo);
    Q_EMIT entriesChanged();
    save();
}

bool HistoryStore::beginReversal(const QUuid& id)
{
    if (m_reversing.contains(id))
        return false;
    if (const HistoryEntry* entry = find(id); entry && entry->undone)
        return false; // reversed already, by the history screen or another toast
    setReversing(id, true);
    return true;
}

void HistoryStore::endReversal(const QUuid& id)
{
    setReversing(id, false);
}

void HistoryStore::setReversing(const QUuid& id, bool reversing)
{
    if (reversing == m_reversing.contains(id))
        return;
    if (reversing)
        m_reversing.insert(id);
    else
        m_reversing.remove(id);
    Q_EMIT undoingChanged(id);
}

QString HistoryStore::filesRestoredText(int k, int n)
{
    if (k == n)
        return QStringLiteral("Les fichiers sont revenus à leur place");
    if (k == 0)
        return QStringLiteral("Ces fichiers ne sont plus dans la corbeille");
    return QString::number(k) + QStringLiteral(" fichier")
        + (k == 1 ? QStringLiteral(" est revenu") : QStringLiteral("s sont revenus")) + QStringLiteral(" à leur place");
}

namespace {

void say(const QPointer<ToastCenter>& toasts, const QString& text)
{
    if (!toasts)
        return;
    Toast toast;
    toast.text = text;
    toast.duration = 3;
    toasts->show(std::move(toast));
}

template <class... Ts>
struct Cases : Ts... {
    using Ts::operator()...;
};

} // namespace

void HistoryStore::undo(const HistoryEntry& asShown, ToastCenter* toastCenter, std::function<void(bool)> done)
{
    const std::function<void(bool)> tell = [done = std::move(done)](bool undone) {
        if (done)
            done(undone);
    };
    // A row may hold a copy from before the entry was undone or its undo narrowed: the journal decides.
    const HistoryEntry* current = find(asShown.id);
    if (current && current->undone) {
        tell(true);
        return;
    }
    if (!current || !current->undo || m_reversing.contains(current->id)) {
        tell(false);
        return;
    }
    const HistoryEntry entry = *current;
    using Undo = HistoryEntry::Undo;
    const QUuid id = entry.id;
    const QPointer<ToastCenter> toasts(toastCenter);
    const QPointer<HistoryStore> self(this);

    // An asynchronous reversal: nothing more for this entry until its answer came back.
    auto begin = [this, id, tell](auto&& owner) -> bool {
        if (!owner) {
            tell(false);
            return false;
        }
        setReversing(id, true);
        return true;
    };
    // Its answer: the store is held weakly, the toasts are shown even without it.
    auto answer = [self, id, toasts, tell](QString success, QString failure) {
        return [self, id, toasts, tell, success, failure](bool worked) {
            if (self) {
                self->setReversing(id, false);
                if (worked)
                    self->markUndone(id);
            }
            say(toasts, worked ? success : failure);
            tell(worked && self);
        };
    };

    std::visit(
        Cases{
            [&](const Undo::ReopenApp& c) {
                if (begin(m_owners.reopenApp))
                    m_owners.reopenApp(c.path, this,
                                       answer(QStringLiteral("C'est rouvert"), QStringLiteral("L'app n'a pas pu être rouverte")));
            },
            [&](const Undo::RestoreFiles& c) {
                if (!begin(m_owners.restoreFiles))
                    return;
                const std::vector<HistoryEntry::FileMove> moves = c.moves;
                m_owners.restoreFiles(moves, this, [self, id, toasts, moves, tell](std::vector<UndoOwners::MoveOutcome> outcomes) {
                    if (!self) {
                        tell(false);
                        return;
                    }
                    self->setReversing(id, false);
                    int moved = 0;
                    std::vector<HistoryEntry::FileMove> left; // still in the Trash, worth another try
                    for (size_t i = 0; i < moves.size(); ++i) {
                        const auto outcome = i < outcomes.size() ? outcomes[i] : UndoOwners::MoveOutcome::failed;
                        if (outcome == UndoOwners::MoveOutcome::moved)
                            ++moved;
                        else if (outcome == UndoOwners::MoveOutcome::failed)
                            left.push_back(moves[i]);
                    }
                    // Marked only once nothing that could still come back is left; a partial
                    // restore keeps the entry open for the files it could not put back.
                    if (moved > 0 && left.empty())
                        self->markUndone(id);
                    else if (moved > 0)
                        self->replaceUndo(id, Undo{Undo::RestoreFiles{left}});
                    say(toasts, filesRestoredText(moved, int(moves.size())));
                    tell(moved > 0 && left.empty());
                });
            },
            [&](const Undo::ReenableStartup& c) {
                if (begin(m_owners.reenableStartup))
                    m_owners.reenableStartup(c.items, this,
                                             answer(QStringLiteral("Rétabli au démarrage"),
                                                    QStringLiteral("Certaines apps n'ont pas pu être rétablies")));
            },
            [&](const Undo::ResumeTask& c) {
                if (!m_owners.resumeTask) {
                    tell(false);
                    return;
                }
                m_owners.resumeTask(c.name);
                markUndone(id);
                say(toasts, c.name + QStringLiteral(" a repris"));
                tell(true);
            },
            [&](const Undo::RestoreBrightness& c) {
                if (begin(m_owners.restoreBrightness))
                    m_owners.restoreBrightness(std::clamp(double(float(c.brightness)), 0.05, 1.0), this,
                                               answer(QStringLiteral("Luminosité rétablie"),
                                                      QStringLiteral("La luminosité n'a pas pu être rétablie")));
            },
            [&](const Undo::DisableLowPowerMode&) {
                if (begin(m_owners.disableLowPowerMode))
                    m_owners.disableLowPowerMode(this, answer(QStringLiteral("Mode Économie d'énergie désactivé"),
                                                              QStringLiteral("Le mode Économie d'énergie est resté activé")));
            },
            [&](const Undo::ReopenTabs& c) {
                if (!m_owners.reopenTabs) {
                    tell(false);
                    return;
                }
                const bool reopened = m_owners.reopenTabs(c.bundleID, c.urls);
                if (reopened)
                    markUndone(id);
                say(toasts, reopened ? QStringLiteral("Les onglets sont rouverts")
                                     : QStringLiteral("Les onglets n'ont pas pu être rouverts"));
                tell(reopened);
            },
            [&](const Undo::RestoreSpeed& c) {
                if (!begin(m_owners.restoreSpeed))
                    return;
                m_owners.restoreSpeed(c.pid, c.bundleID, this, [self, id, toasts, tell](UndoOwners::SpeedOutcome outcome) {
                    if (self)
                        self->setReversing(id, false);
                    switch (outcome) {
                    case UndoOwners::SpeedOutcome::restored:
                        if (self)
                            self->markUndone(id);
                        say(toasts, QStringLiteral("L'app a retrouvé sa vitesse"));
                        break;
                    case UndoOwners::SpeedOutcome::none:
                        if (self)
                            self->markUndone(id);
                        say(toasts, QStringLiteral("L'app a déjà retrouvé sa vitesse"));
                        break;
                    case UndoOwners::SpeedOutcome::failed:
                        // Still slowed: the entry stays open for another try.
                        say(toasts, QStringLiteral("L'app n'a pas pu retrouver sa vitesse"));
                        break;
                    }
                    tell(self && outcome != UndoOwners::SpeedOutcome::failed);
                });
            },
        },
        entry.undo->value);
}
