#include "Stores/HistoryStore.h"

#include "Stores/HistoryFile.h"
#include "Stores/ToastCenter.h"
#include "Platform/AppFiles.h"
#include "Platform/Clock.h"

#include <QDir>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

QString count(qsizetype n)
{
    return QLocale(QLocale::French).toString(qlonglong(n));
}

// Keeps the first items of the list while they fit in `room` bytes; the number kept.
template <class List, class SizeOf>
qsizetype keepWhatFits(List& list, qint64 room, SizeOf sizeOf)
{
    qsizetype kept = 0;
    qint64 used = 0;
    for (; kept < qsizetype(list.size()); ++kept) {
        used += sizeOf(list[kept]) + 1;
        if (used > room)
            break;
    }
    list.erase(list.begin() + kept, list.end());
    return kept;
}

// One clean can move tens of thousands of files: its undo keeps the first that fit, and the entry
// says that "Annuler" puts back only those.
void boundUndo(HistoryEntry& entry)
{
    if (!entry.undo)
        return;
    std::optional<HistoryEntry::Undo> undo = std::move(entry.undo);
    entry.undo.reset();
    const qint64 bare = HistoryFile::encodedSize(entry);
    entry.undo = std::move(undo);
    if (HistoryFile::encodedSize(entry) - bare <= HistoryStore::largestUndo)
        return;
    // What the undo's own keys and brackets take besides its list.
    constexpr qint64 room = HistoryStore::largestUndo - 256;
    QString note;
    if (auto* files = std::get_if<HistoryEntry::Undo::RestoreFiles>(&entry.undo->value)) {
        const qsizetype all = qsizetype(files->moves.size());
        const qsizetype kept = keepWhatFits(files->moves, room, [](const HistoryEntry::FileMove& m) {
            return HistoryFile::encodedSize(m);
        });
        if (kept > 0)
            note = QStringLiteral("Annuler n'en remet que %1 sur %2").arg(count(kept), count(all));
    } else if (auto* tabs = std::get_if<HistoryEntry::Undo::ReopenTabs>(&entry.undo->value)) {
        const qsizetype all = tabs->urls.size();
        const qsizetype kept = keepWhatFits(tabs->urls, room - HistoryFile::encodedSize(tabs->bundleID),
                                            [](const QString& url) { return HistoryFile::encodedSize(url); });
        if (kept > 0)
            note = QStringLiteral("Annuler n'en rouvre que %1 sur %2").arg(count(kept), count(all));
    }
    if (note.isEmpty()) {
        entry.undo.reset();
        entry.tag = HistoryFile::unreadableUndoTag;
        return;
    }
    entry.detail += (entry.detail.isEmpty() ? QString() : QStringLiteral(" · ")) + note;
}

} // namespace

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
    const AppFiles::Read read = m_files.read(m_filePath, largestRead);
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
    m_lastSave = m_writer.enqueue([files = &m_files, path = m_filePath, entries = m_entries, keepAside = m_keepAside] {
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
    boundUndo(entry);
    m_entries.insert(m_entries.begin(), std::move(entry));

    const QDateTime cutoff = m_clock.now().addSecs(-keptSeconds);
    std::erase_if(m_entries, [&cutoff](const HistoryEntry& e) { return e.date <= cutoff; });
    if (m_entries.size() > size_t(maxEntries))
        m_entries.resize(size_t(maxEntries));
    const bool narrowed = keepWithinBounds();

    // An entry already too old leaves at once; the list changed only if it took others with it.
    const bool kept = !m_entries.empty() && m_entries.front().id == id;
    if (kept || narrowed || m_entries.size() != before)
        Q_EMIT entriesChanged();
    save();
    return id;
}

bool HistoryStore::keepWithinBounds()
{
    std::vector<qint64> sizes;
    sizes.reserve(m_entries.size());
    bool changed = false;
    qint64 total = 2 + qint64(m_entries.size()) - 1; // the brackets and the commas
    for (const HistoryEntry& e : m_entries) {
        sizes.push_back(HistoryFile::encodedSize(e));
        total += sizes.back();
    }
    // Undone entries no longer need their undo; then the oldest changes stop being reversible, so
    // that the newest stay reversible longest. An undo being reversed now is left to finish.
    for (const bool undone : {true, false}) {
        for (size_t i = m_entries.size(); i-- > 0 && total > largestJournal;) {
            HistoryEntry& e = m_entries[i];
            if (!e.undo || e.undone != undone || m_reversing.contains(e.id))
                continue;
            e.undo.reset();
            if (!undone)
                e.tag = expiredUndoTag;
            changed = true;
            const qint64 size = HistoryFile::encodedSize(e);
            total += size - sizes[i];
            sizes[i] = size;
        }
    }
    // Entries without undo are small; only a journal of very long texts gets here.
    while (total > largestJournal && m_entries.size() > 1) {
        total -= sizes.back() + 1;
        sizes.pop_back();
        m_entries.pop_back();
        changed = true;
    }
    return changed;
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

void HistoryStore::revise(const QUuid& id, const HistoryEntry& now)
{
    HistoryEntry* entry = find(id);
    if (!entry || entry->undone)
        return;
    const QDateTime date = entry->date;
    *entry = now;
    entry->id = id;
    entry->date = date;
    boundUndo(*entry);
    keepWithinBounds();
    Q_EMIT entriesChanged();
    save();
}

void HistoryStore::withdraw(const QUuid& id)
{
    const size_t before = m_entries.size();
    std::erase_if(m_entries, [&id](const HistoryEntry& e) { return e.id == id; });
    if (m_entries.size() == before)
        return;
    Q_EMIT entriesChanged();
    save();
}

QFuture<bool> HistoryStore::written()
{
    if (!m_persists || !m_lastSave.isValid())
        return QtFuture::makeReadyFuture(true);
    // The writes run in order: the last one asked lands after every earlier one.
    return m_lastSave;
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
