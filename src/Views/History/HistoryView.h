#pragma once

#include "Stores/HistoryEntry.h"
#include "Stores/HistoryStore.h"
#include "Design/TotalPill.h"

#include <QDateTime>
#include <QWidget>

#include <array>
#include <map>
#include <optional>
#include <vector>

class Clock;
class SegmentedPills;
class HistoryRow;
class QLabel;
class QVBoxLayout;
class ToastCenter;

// The journal screen: everything the app did, by calendar day with the newest day first, filtered by
// kind of action, with this week's totals above and an undo on each line. It only reads the journal;
// each change goes through a row's undo. A new screen always starts on "Tout".
class HistoryView final : public QWidget {
    Q_OBJECT

public:
    enum class Filter { all, lighten, cleaning, startup };
    static constexpr std::array<Filter, 4> filters = {Filter::all, Filter::lighten, Filter::cleaning, Filter::startup};

    // The entries of one local calendar day, newest first.
    struct DayGroup {
        QDateTime day; // the start of the day
        std::vector<HistoryEntry> entries;

        bool operator==(const DayGroup&) const = default;
    };

    [[nodiscard]] static QString rawValue(Filter filter);
    [[nodiscard]] static std::optional<Filter> filterFromRaw(const QString& raw);
    [[nodiscard]] static QString label(Filter filter);
    [[nodiscard]] static bool keeps(Filter filter, HistoryEntry::Kind kind);
    // The journal (newest first) kept by the filter, by local day, newest day first; equal dates keep
    // the journal's order.
    [[nodiscard]] static std::vector<DayGroup> groups(const std::vector<HistoryEntry>& entries, Filter filter);
    // "Aujourd'hui", "Hier", else the French weekday, day and month with a capital first letter.
    [[nodiscard]] static QString dayLabel(const QDateTime& day, const QDateTime& now);
    // The three totals pills: memory, disk, startup.
    [[nodiscard]] static std::array<TotalPill::Content, 3> totals(const HistoryStore::WeekTotals& totals);
    // The title of the empty card.
    [[nodiscard]] static QString emptyTitle(bool journalEmpty);

    struct Needs {
        HistoryStore& history;
        ToastCenter& toasts; // each row's undo answers in a toast
        const Clock& clock;
    };

    explicit HistoryView(const Needs& stores, QWidget* parent = nullptr);

    [[nodiscard]] Filter filter() const { return m_filter; }
    void setFilter(Filter filter);

    [[nodiscard]] SegmentedPills* filterBar() const { return m_filterBar; }
    [[nodiscard]] const std::array<TotalPill*, 3>& totalPills() const { return m_totals; }
    // The empty card and its title, when shown.
    [[nodiscard]] QWidget* emptyCard() const { return m_empty; }
    [[nodiscard]] QLabel* emptyTitleLabel() const { return m_emptyTitle; }
    // The day labels and rows on show, top to bottom.
    [[nodiscard]] const std::vector<QLabel*>& dayLabels() const { return m_dayLabels; }
    [[nodiscard]] std::vector<HistoryRow*> rows() const;
    [[nodiscard]] HistoryRow* row(const QUuid& id) const;

private:
    void refresh();
    void rebuild(const std::vector<DayGroup>& shown);
    [[nodiscard]] bool sameShape(const std::vector<DayGroup>& shown) const;

    Needs m_stores;
    Filter m_filter = Filter::all;
    SegmentedPills* m_filterBar;
    std::array<TotalPill*, 3> m_totals{};
    QVBoxLayout* m_list;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyTitle = nullptr;
    std::vector<QLabel*> m_dayLabels;
    std::vector<QWidget*> m_sections;
    // The rows on show by entry id, kept across redraws so an undo changes its row in place.
    std::map<QUuid, HistoryRow*> m_rows;
    std::vector<std::pair<QDateTime, std::vector<QUuid>>> m_shape;
    bool m_emptyJournal = false;
    // The journal as last placed, under that filter: while its entries, kinds and dates stay as they
    // were, a change (an undo) only touches its rows and nothing is regrouped.
    struct Place {
        QUuid id;
        HistoryEntry::Kind kind;
        QDateTime date;
    };
    std::vector<Place> m_placed;
    std::optional<Filter> m_placedFilter;
};
