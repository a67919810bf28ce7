/*
 * Shows the journal as cards by day under a filter bar and three weekly totals. Construction, a
 * filter change and the store's entriesChanged signal all lead to refresh, which picks the
 * cheapest sufficient update: rows in place without regrouping, rows in place after regrouping, or
 * a full rebuild. m_placed remembers what was last grouped, and m_shape the days and ids on show.
 * m_shape, m_dayLabels and m_sections share one index per day, and every id in m_shape has its row
 * in m_rows; rebuild is the place that keeps them so.
 */
#include "Views/History/HistoryView.h"

#include "Stores/ToastCenter.h"
#include "Core/Format.h"
#include "Design/GlassPanel.h"
#include "Design/Hairline.h"
#include "Design/Card.h"
#include "Design/ListPage.h"
#include "Design/ScrollColumn.h"
#include "Design/SegmentedPills.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Platform/Clock.h"
#include "Views/History/HistoryRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal dayLabelSize = 19;
constexpr qreal dayCardRadius = 28;
constexpr int emptyHeight = 280;

QLabel* textLabel(const QString& text, qreal size, const QColor& color)
{
    return TextLabel::make(text, Theme::sans(size), color);
}

} // namespace

QString HistoryView::rawValue(Filter filter)
{
    switch (filter) {
    case Filter::all: return QStringLiteral("all");
    case Filter::lighten: return QStringLiteral("lighten");
    case Filter::cleaning: return QStringLiteral("cleaning");
    case Filter::startup: return QStringLiteral("startup");
    }
    return {};
}

// Inverts rawValue by trying each filter. The match is exact and case-sensitive, so "All" or an
// empty string gives nullopt.
std::optional<HistoryView::Filter> HistoryView::filterFromRaw(const QString& raw)
{
    for (Filter filter : filters)
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

QString HistoryView::label(Filter filter)
{
    switch (filter) {
    case Filter::all: return QStringLiteral("Tout");
    case Filter::lighten: return QStringLiteral("Allègements");
    case Filter::cleaning: return QStringLiteral("Nettoyages");
    case Filter::startup: return QStringLiteral("Démarrage");
    }
    return {};
}

// Battery entries count as "Allègements". Alerts have no filter of their own and show only under
// "Tout".
bool HistoryView::keeps(Filter filter, HistoryEntry::Kind kind)
{
    using Kind = HistoryEntry::Kind;
    switch (filter) {
    case Filter::all: return true;
    case Filter::lighten: return kind == Kind::lighten || kind == Kind::battery;
    case Filter::cleaning: return kind == Kind::cleaning;
    case Filter::startup: return kind == Kind::startup;
    }
    return false;
}

// Collects pointers by local date, sorts, and copies the entries only at the end. Days are
// calendar days: entries at 23:50 and 00:10 local time fall in two groups although twenty minutes
// apart, the later day first.
std::vector<HistoryView::DayGroup> HistoryView::groups(const std::vector<HistoryEntry>& entries, Filter filter)
{
    // Each date is turned into local time once: the conversion reads the time zone, and a page
    // regroups the whole journal at every change of it.
    struct Kept {
        // Points into the caller's vector, which must stay unchanged until the copies are made
        // below.
        const HistoryEntry* entry;
        qint64 msecs;
    };
    std::vector<std::pair<QDate, std::vector<Kept>>> days;
    for (const HistoryEntry& entry : entries) {
        if (!keeps(filter, entry.kind))
            continue;
        const QDate day = entry.date.toLocalTime().date();
        auto group = std::find_if(days.begin(), days.end(), [&day](const auto& d) { return d.first == day; });
        // Takes the iterator that insert returns, since growing the vector can invalidate the
        // earlier one.
        if (group == days.end())
            group = days.insert(days.end(), {day, {}});
        group->second.push_back({&entry, entry.date.toMSecsSinceEpoch()});
    }
    // Each date occurs once in days, so there are no ties and a plain sort is enough.
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<DayGroup> result;
    result.reserve(days.size());
    for (auto& [day, kept] : days) {
        // Must be stable: entries with the same millisecond keep the journal's order.
        std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.msecs > b.msecs; });
        // startOfDay gives the first valid moment of the date, which is not midnight where a clock
        // change skips it.
        DayGroup group{day.startOfDay(), {}};
        group.entries.reserve(kept.size());
        for (const Kept& k : kept)
            group.entries.push_back(*k.entry);
        result.push_back(std::move(group));
    }
    return result;
}

// Compares dates, not elapsed hours: an entry of 23:50 is already "Hier" at 00:10. Other days are
// written out without a year, and French weekday names are lowercase, so "lundi 3 mars" becomes
// "Lundi 3 mars".
QString HistoryView::dayLabel(const QDateTime& day, const QDateTime& now)
{
    const QDate date = day.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (date == today)
        return QStringLiteral("Aujourd'hui");
    if (date == today.addDays(-1))
        return QStringLiteral("Hier");
    QString text = QLocale(QLocale::French, QLocale::France).toString(date, QStringLiteral("dddd d MMMM"));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The order matches m_totals, which refresh fills by index. A memory total under 1, negative ones
// included, becomes 0 before the conversion to unsigned. French takes the singular for zero too:
// "0 app", "1 app", "2 apps".
std::array<TotalPill::Content, 3> HistoryView::totals(const HistoryStore::WeekTotals& totals)
{
    const QString week = QStringLiteral("libérés cette semaine");
    return {{
        {QStringLiteral("bolt"), Theme::violetSoft, Theme::violetInk,
         Format::memory(totals.memory < 1 ? 0 : uint64_t(totals.memory)) + QStringLiteral(" de mémoire"), week},
        {QStringLiteral("trash"), Theme::warnSoft, Theme::warnInk,
         Format::disk(totals.disk) + QStringLiteral(" sur le disque"), week},
        {QStringLiteral("power"), Theme::yellowSoft, Theme::ink,
         QString::number(totals.startup)
             + (totals.startup <= 1 ? QStringLiteral(" app en moins") : QStringLiteral(" apps en moins")),
         QStringLiteral("au démarrage")},
    }};
}

QString HistoryView::emptyTitle(bool journalEmpty)
{
    return journalEmpty ? QStringLiteral("Rien pour l'instant") : QStringLiteral("Rien dans cette catégorie");
}

// Stores references through Needs, so the stores and the clock must outlive the view. The bar, the
// pills and m_list must exist before the final refresh, which writes to them.
HistoryView::HistoryView(const Needs& stores, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
{
    QVBoxLayout* column = ScrollColumn::fill(this, 8, 20);
    column->setContentsMargins(4, 4, 4, 8);

    QStringList labels;
    for (Filter filter : filters)
        labels << label(filter);
    m_filterBar = new SegmentedPills(labels, 0, SegmentedPillsStyle{SegmentedPillsStyle::Kind::filter, 42, 15, false, std::nullopt});
    // The labels were added in the order of filters, so the bar's index is also an index into that
    // array.
    connect(m_filterBar, &SegmentedPills::selectionChanged, this, [this](int index) { setFilter(filters[size_t(index)]); });
    QLabel* subtitle = ListPage::subtitle(QStringLiteral("Tout ce que Sorvel a fait. La plupart des actions peuvent être annulées."));
    subtitle->setWordWrap(true); // the filter bar keeps its size: the sentence gives way
    column->addLayout(ListPage::header(QStringLiteral("Votre"), QStringLiteral("historique"), subtitle, m_filterBar));

    auto* totalsRow = new QHBoxLayout;
    totalsRow->setSpacing(14);
    for (size_t i = 0; i < m_totals.size(); ++i) {
        m_totals[i] = new TotalPill({});
        totalsRow->addWidget(m_totals[i], 1);
    }
    column->addLayout(totalsRow);

    // The sections have a layout of their own, so rebuild can replace them without touching the
    // header; the stretch below keeps a short list at the top.
    m_list = new QVBoxLayout;
    m_list->setSpacing(20);
    column->addLayout(m_list);
    column->addStretch(1);

    connect(&m_stores.history, &HistoryStore::entriesChanged, this, &HistoryView::refresh);
    refresh();
}

// The bar is moved before the early return, so it also follows a filter set from code. The search
// cannot miss, as filters holds every enumerator.
void HistoryView::setFilter(Filter filter)
{
    m_filterBar->setSelectedIndex(int(std::find(filters.begin(), filters.end(), filter) - filters.begin()));
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh();
}

// Walks m_shape because m_rows is ordered by id, not by place on screen.
std::vector<HistoryRow*> HistoryView::rows() const
{
    std::vector<HistoryRow*> shown;
    for (const auto& [day, ids] : m_shape)
        for (const QUuid& id : ids)
            shown.push_back(m_rows.at(id));
    return shown;
}

// Null when the entry is unknown or hidden by the filter.
HistoryRow* HistoryView::row(const QUuid& id) const
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : it->second;
}

// Compares days, counts and ids only. A changed title or undo does not count as a new shape, since
// setEntry can show it in place.
bool HistoryView::sameShape(const std::vector<DayGroup>& shown) const
{
    if (shown.size() != m_shape.size())
        return false;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].day != m_shape[i].first || shown[i].entries.size() != m_shape[i].second.size())
            return false;
        for (size_t j = 0; j < shown[i].entries.size(); ++j)
            if (shown[i].entries[j].id != m_shape[i].second[j])
                return false;
    }
    return true;
}

void HistoryView::refresh()
{
    // The totals ignore the filter and are set before any early return.
    const auto pills = totals(m_stores.history.weekTotals());
    for (size_t i = 0; i < pills.size(); ++i)
        m_totals[i]->setContent(pills[i]);

    const std::vector<HistoryEntry>& entries = m_stores.history.entries();
    // m_placedFilter starts empty, so the first call never takes this path. Kind is compared
    // because it decides the filter, date because it decides the day and order; the four-iterator
    // form of equal also catches a changed length.
    const bool samePlaces = m_placedFilter == m_filter
        && std::equal(entries.begin(), entries.end(), m_placed.begin(), m_placed.end(),
                      [](const HistoryEntry& e, const Place& p) { return e.id == p.id && e.kind == p.kind && e.date == p.date; });
    if (samePlaces) {
        // The labels depend on the current date too: "Aujourd'hui" can turn into "Hier" with no
        // entry moved.
        const QDateTime now = m_stores.clock.now();
        for (size_t i = 0; i < m_shape.size(); ++i)
            m_dayLabels[i]->setText(dayLabel(m_shape[i].first, now));
        // Entries the filter hides have no row and are passed over.
        for (const HistoryEntry& entry : entries)
            if (const auto row = m_rows.find(entry.id); row != m_rows.end())
                row->second->setEntry(entry);
        return;
    }
    // Recorded even if the shape turns out the same, so that the next call compares with this
    // journal.
    m_placedFilter = m_filter;
    m_placed.clear();
    m_placed.reserve(entries.size());
    for (const HistoryEntry& entry : entries)
        m_placed.push_back({entry.id, entry.kind, entry.date});

    const std::vector<DayGroup> shown = groups(entries, m_filter);
    const bool journalEmpty = entries.empty();
    // With nothing to show, the card's title still depends on why. If an alert enters an empty
    // journal under "Démarrage", shown stays empty but the title must change. Testing m_empty
    // makes the first pass build the card, where an empty m_shape would already match.
    const bool unchanged = shown.empty() ? (m_empty && journalEmpty == m_emptyJournal) : sameShape(shown);
    if (!unchanged) {
        m_emptyJournal = journalEmpty;
        rebuild(shown);
        return;
    }
    // The same lines in the same places: each row changes in place.
    const QDateTime now = m_stores.clock.now();
    for (size_t i = 0; i < shown.size(); ++i) {
        m_dayLabels[i]->setText(dayLabel(shown[i].day, now));
        for (const HistoryEntry& entry : shown[i].entries)
            m_rows.at(entry.id)->setEntry(entry);
    }
}

void HistoryView::rebuild(const std::vector<DayGroup>& shown)
{
    // Rows still on show move to their new card; the others go with their old one.
    std::map<QUuid, HistoryRow*> kept;
    for (const DayGroup& group : shown)
        for (const HistoryEntry& entry : group.entries)
            if (const auto it = m_rows.find(entry.id); it != m_rows.end()) {
                // Taken out before the old section is discarded, or the row would be destroyed
                // with its card.
                it->second->setParent(nullptr);
                kept.insert(*it);
            }
    for (QWidget* section : m_sections)
        ListPage::discard(section);
    m_sections.clear();
    m_dayLabels.clear();
    m_shape.clear();
    m_rows = std::move(kept);
    if (m_empty)
        ListPage::discard(m_empty);
    m_empty = nullptr;
    m_emptyTitle = nullptr;

    if (shown.empty()) {
        const ListPage::EmptyCard empty = ListPage::emptyCard(
            QStringLiteral("clock.arrow.circlepath"), emptyTitle(m_emptyJournal),
            QStringLiteral("Les actions de Sorvel apparaîtront ici : apps quittées, fichiers libérés, démarrage allégé."),
            emptyHeight + 20 + 20);
        m_empty = empty.card;
        m_emptyTitle = empty.title;
        m_list->addWidget(m_empty);
        return;
    }

    // Read once, so all labels are judged against the same moment.
    const QDateTime now = m_stores.clock.now();
    for (const DayGroup& group : shown) {
        auto* section = new QWidget;
        auto* stack = new QVBoxLayout(section);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        QLabel* day = textLabel(dayLabel(group.day, now), dayLabelSize, Theme::ink);
        day->setContentsMargins(8, 0, 0, 0);
        stack->addWidget(day);
        auto* card = new GlassPanel(dayCardRadius, Theme::surface, false);
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(20, 6, 20, 6);
        lines->setSpacing(0);
        std::vector<QUuid> ids;
        for (const HistoryEntry& entry : group.entries) {
            // A line goes before each entry but the first: three entries get two.
            if (!ids.empty())
                lines->addWidget(new Hairline(Theme::divider));
            // A new id inserts a null pointer, and the reference lets the row made below land in
            // the map.
            HistoryRow*& row = m_rows[entry.id];
            if (row)
                row->setEntry(entry);
            else
                row = new HistoryRow(entry, m_stores.history, m_stores.toasts);
            lines->addWidget(row);
            // Changing a widget's parent hides it, so a kept row has to be shown again.
            row->show();
            ids.push_back(entry.id);
        }
        stack->addWidget(card);
        m_list->addWidget(section);
        m_sections.push_back(section);
        m_dayLabels.push_back(day);
        m_shape.emplace_back(group.day, std::move(ids));
    }
}
