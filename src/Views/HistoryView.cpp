/*
 * Draws the journal screen in one scrolling column: title and filter bar, three weekly totals,
 * then a card for each day or a single empty card. Every change passes through refresh, called by
 * the constructor, by setFilter and on the store's entriesChanged signal. It regroups the entries
 * and compares the result with m_shape; the same days and ids mean the rows are updated in place,
 * otherwise rebuild makes new sections and moves the surviving rows into them. m_shape,
 * m_dayLabels and m_sections run in parallel, one item per day, and m_rows holds a row for each id
 * in m_shape.
 */
#include "Views/HistoryView.h"

#include "Actions/ToastCenter.h"
#include "Design/Card.h"
#include "Design/FilterBar.h"
#include "Design/Format.h"
#include "Design/GlassPanel.h"
#include "Design/Hairline.h"
#include "Design/IconCircle.h"
#include "Design/SectionTitle.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Platform/Clock.h"
#include "Views/HistoryRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal subtitleSize = 14.5;
constexpr qreal dayLabelSize = 19;
constexpr qreal dayCardRadius = 28;
constexpr int emptyHeight = 280;

QLabel* textLabel(const QString& text, qreal size, const QColor& color)
{
    return TextLabel::make(text, Theme::sans(size), color);
}

// Removes a widget from the page at once but delays its destruction to the event loop. Its
// children go with it, so whatever must survive has to be taken out first, and callers drop their
// pointers afterwards.
void discard(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater(); // a press may still be under way inside it
}

} // namespace

// Fixed names, separate from the French labels, so that rewording a label does not change them.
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

// Goes through filters and compares exact text, so rawValue stays the one table of names. Text
// that matches none of them gives nullopt.
std::optional<HistoryView::Filter> HistoryView::filterFromRaw(const QString& raw)
{
    for (Filter filter : filters)
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

// The trailing return is reached only by a value outside the enum.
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

// "Allègements" takes in battery entries as well as lighten ones. An alert matches none of the
// three narrow filters and is seen only under "Tout".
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

// Puts a copy of each kept entry in the group of its local day, then orders the days and the
// entries inside them. The input may come in any order; it only settles ties between equal dates.
std::vector<HistoryView::DayGroup> HistoryView::groups(const std::vector<HistoryEntry>& entries, Filter filter)
{
    std::vector<DayGroup> result;
    for (const HistoryEntry& entry : entries) {
        if (!keeps(filter, entry.kind))
            continue;
        // Reducing the date to the start of its local day gives all entries of one day the same
        // key: 09:15 and 18:40 both become that day's first moment.
        const QDateTime day = entry.date.toLocalTime().date().startOfDay();
        auto group = std::find_if(result.begin(), result.end(), [&day](const DayGroup& g) { return g.day == day; });
        if (group == result.end())
            result.push_back({day, {entry}});
        else
            group->entries.push_back(entry);
    }
    // Groups have distinct days, so this sort meets no ties; the one below does and must be
    // stable.
    std::sort(result.begin(), result.end(), [](const DayGroup& a, const DayGroup& b) { return a.day > b.day; });
    for (DayGroup& group : result)
        std::stable_sort(group.entries.begin(), group.entries.end(),
                         [](const HistoryEntry& a, const HistoryEntry& b) { return a.date > b.date; });
    return result;
}

// Works on calendar dates in local time, so "Hier" means the previous date and not the last 24
// hours. addDays handles the turn of a month: on 1 March it gives the last day of February.
QString HistoryView::dayLabel(const QDateTime& day, const QDateTime& now)
{
    const QDate date = day.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (date == today)
        return QStringLiteral("Aujourd'hui");
    if (date == today.addDays(-1))
        return QStringLiteral("Hier");
    QString text = QLocale(QLocale::French, QLocale::France).toString(date, QStringLiteral("dddd d MMMM"));
    // The French locale writes weekdays in lowercase, as in "mardi 4 mars"; only the first letter
    // is raised.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Returns memory, disk and startup in the order of the pills. Memory below 1 is shown as 0, which
// also keeps a negative total out of the unsigned conversion. The startup wording is singular up
// to 1, as French wants for zero: "0 app en moins", "2 apps en moins".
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

// The references in stores are kept, so what they refer to must outlive the view. Everything
// refresh writes to is created first, and it is called once at the end to show the entries already
// there.
HistoryView::HistoryView(const Stores& stores, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, so the column reflows when the window is
    // resized.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hides the bar only; the wheel still scrolls the page.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setAutoFillBackground(false); // the window's backdrop shows through
    scroll->setWidget(content);

    // The column belongs to the scrolled content, so the title and totals move with the list.
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 8);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->setSpacing(32);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new SectionTitle(QStringLiteral("Votre"), QStringLiteral("historique"), 30));
    QLabel* subtitle = textLabel(QStringLiteral("Tout ce que Sorvel a fait. La plupart des actions peuvent être annulées."),
                                 subtitleSize, Theme::inkSecondary);
    subtitle->setWordWrap(true); // the filter bar keeps its size: the sentence gives way
    titles->addWidget(subtitle);
    // The titles take the spare width and the filter bar, added without stretch, keeps to its own.
    header->addLayout(titles, 1);
    QStringList labels;
    for (Filter filter : filters)
        labels << label(filter);
    m_filterBar = new FilterBar(labels, 0);
    // Labels and filters share one order, which makes the chosen index valid for the array.
    connect(m_filterBar, &FilterBar::chosen, this, [this](int index) { setFilter(filters[size_t(index)]); });
    header->addWidget(m_filterBar, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* totalsRow = new QHBoxLayout;
    totalsRow->setSpacing(14);
    for (size_t i = 0; i < m_totals.size(); ++i) {
        m_totals[i] = new TotalPill({});
        totalsRow->addWidget(m_totals[i], 1);
    }
    column->addLayout(totalsRow);

    // Holds only what rebuild replaces: the day sections or the empty card.
    m_list = new QVBoxLayout;
    m_list->setSpacing(20);
    column->addLayout(m_list);
    // Takes the leftover height, so a short journal stays at the top instead of spreading out.
    column->addStretch(1);

    connect(&m_stores.history, &HistoryStore::entriesChanged, this, &HistoryView::refresh);
    refresh();
}

// Selects the pill first, so the bar agrees with the filter even when the call returns early. An
// unchanged filter costs no refresh.
void HistoryView::setFilter(Filter filter)
{
    m_filterBar->setSelectedIndex(int(std::find(filters.begin(), filters.end(), filter) - filters.begin()));
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh();
}

// The order comes from m_shape, since the map sorts by id. at() relies on rebuild having given
// each id in m_shape a row.
std::vector<HistoryRow*> HistoryView::rows() const
{
    std::vector<HistoryRow*> shown;
    for (const auto& [day, ids] : m_shape)
        for (const QUuid& id : ids)
            shown.push_back(m_rows.at(id));
    return shown;
}

HistoryRow* HistoryView::row(const QUuid& id) const
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : it->second;
}

// True when the days, their sizes and the ids in order are all as drawn. With three and one
// entries on show, a second entry on the other day makes the sizes differ and leads to a rebuild.
// Other fields are ignored, as setEntry carries them to the row.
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
    // Done first, because the totals can change while the list keeps its shape.
    const auto pills = totals(m_stores.history.weekTotals());
    for (size_t i = 0; i < pills.size(); ++i)
        m_totals[i]->setContent(pills[i]);

    const std::vector<DayGroup> shown = groups(m_stores.history.entries(), m_filter);
    const bool journalEmpty = m_stores.history.entries().empty();
    // An empty result needs its own test: before the first rebuild m_shape is empty and would pass
    // for unchanged, though no card exists yet. The journalEmpty part swaps the title between
    // "Rien pour l'instant" and "Rien dans cette catégorie".
    const bool unchanged = shown.empty() ? (m_empty && journalEmpty == m_emptyJournal) : sameShape(shown);
    if (!unchanged) {
        // Set before the call, since rebuild reads it to choose the empty card's title.
        m_emptyJournal = journalEmpty;
        rebuild(shown);
        return;
    }
    // The same lines in the same places: each row changes in place.
    const QDateTime now = m_stores.clock.now();
    // sameShape has just matched shown with m_shape, so the index fits m_dayLabels and each id has
    // a row.
    for (size_t i = 0; i < shown.size(); ++i) {
        m_dayLabels[i]->setText(dayLabel(shown[i].day, now));
        for (const HistoryEntry& entry : shown[i].entries)
            m_rows.at(entry.id)->setEntry(entry);
    }
}

// Order matters here: rescue the rows to keep, discard the old sections, then build anew. A kept
// row is the same widget as before, so a press or an undo under way in it is not cut off by its
// destruction.
void HistoryView::rebuild(const std::vector<DayGroup>& shown)
{
    // Rows still on show move to their new card; the others go with their old one.
    std::map<QUuid, HistoryRow*> kept;
    for (const DayGroup& group : shown)
        for (const HistoryEntry& entry : group.entries)
            if (const auto it = m_rows.find(entry.id); it != m_rows.end()) {
                // Detached from its card, which would otherwise delete it as a child.
                it->second->setParent(nullptr);
                kept.insert(*it);
            }
    for (QWidget* section : m_sections)
        discard(section);
    m_sections.clear();
    m_dayLabels.clear();
    m_shape.clear();
    // Drops the pointers to rows that went away with their sections.
    m_rows = std::move(kept);
    if (m_empty)
        discard(m_empty);
    m_empty = nullptr;
    m_emptyTitle = nullptr;

    if (shown.empty()) {
        auto* card = new Card(QMargins(22, 20, 22, 20), 26, Theme::glass);
        // 280 + 20 + 20 = 320; the two 20s equal the top and bottom margins given to the card.
        card->setMinimumHeight(emptyHeight + 20 + 20);
        auto* body = card->content();
        body->setSpacing(10);
        // This stretch and the one after the text share the spare height, which centres the
        // content vertically.
        body->addStretch(1);
        body->addWidget(new IconCircle(QStringLiteral("clock.arrow.circlepath"), 64, 24, Theme::white(), Theme::ink,
                                       QFont::Normal),
                        0, Qt::AlignHCenter);
        m_emptyTitle = textLabel(emptyTitle(m_emptyJournal), 22, Theme::ink);
        body->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
        QLabel* text = textLabel(QStringLiteral("Les actions de Sorvel apparaîtront ici : apps quittées, fichiers libérés, "
                                            "démarrage allégé."),
                             15.5, Theme::inkSecondary);
        text->setWordWrap(true);
        // The label is added without an alignment so that it can wrap over the full width; its
        // lines are centred inside it instead.
        text->setAlignment(Qt::AlignHCenter);
        body->addWidget(text);
        body->addStretch(1);
        m_empty = card;
        m_list->addWidget(card);
        return;
    }

    // One reading of the clock serves all sections, so no two labels can disagree about today.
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
            // ids is still empty at the first entry, so no line is drawn above it.
            if (!ids.empty())
                lines->addWidget(new Hairline(Theme::divider));
            // Refers to the map's own slot: null for an id not yet shown, and filled by the
            // assignment below.
            HistoryRow*& row = m_rows[entry.id];
            if (row)
                row->setEntry(entry);
            else
                row = new HistoryRow(entry, m_stores.history, m_stores.toasts);
            lines->addWidget(row);
            // A kept row was hidden when it lost its parent and does not reappear by itself.
            row->show();
            ids.push_back(entry.id);
        }
        stack->addWidget(card);
        m_list->addWidget(section);
        // The three lists grow together, which keeps one index valid for a day in all of them.
        m_sections.push_back(section);
        m_dayLabels.push_back(day);
        m_shape.emplace_back(group.day, std::move(ids));
    }
}
