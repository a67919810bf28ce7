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

} // namespace

void HistoryStore::undo(const HistoryEntry& asShown, ToastCenter* toastCenter, Done done)
{
    const Done tell = [done = std::move(done)](bool undone, const QString& message) {
        if (done)
            done(undone, message);
    };
    // A row may hold a copy from before the entry was undone or its undo narrowed: the journal decides.
    const HistoryEntry* current = find(asShown.id);
    if (current && current->undone) {
        tell(true, {});
        return;
    }
    if (!current || !current->undo || m_reversing.contains(current->id)) {
        tell(false, {});
        return;
    }
    const QUuid id = current->id;
    const HistoryEntry::Undo undo = *current->undo;
    // The answer holds the store weakly; the toasts are shown even without it.
    auto answer = [self = QPointer<HistoryStore>(this), id, toasts = QPointer<ToastCenter>(toastCenter),
                   tell](Reversal reversal) {
        if (self) {
            self->setReversing(id, false);
            if (reversal.undone)
                self->markUndone(id);
            else if (reversal.left)
                self->replaceUndo(id, std::move(*reversal.left));
        }
        say(toasts, reversal.message);
        tell(reversal.undone && self, reversal.message);
    };
    std::visit(
        [&](const auto& change) {
            using Change = std::decay_t<decltype(change)>;
            UndoHandler<Change>* handler = std::get<UndoHandler<Change>*>(m_handlers);
            if (!handler) {
                tell(false, {});
                return;
            }
            // Nothing more for this entry until its answer came back.
            setReversing(id, true);
            handler->undo(change, this, std::move(answer));
        },
        undo.value);
}
