#pragma once

#include "Stores/UninstallCandidate.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class Apps;
class Clock;
class HeaderPill;
class LazyRows;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class Router;
class SegmentedPills;
class UninstallRow;
class Uninstaller;

// The uninstall screen: the apps the uninstaller offers, searched by name and ordered three ways;
// each row's button picks its app and opens the uninstall dialog. Removes nothing itself.
class UninstallView final : public QWidget {
    Q_OBJECT

public:
    enum class Sort { size, lastUsed, name };
    static constexpr Sort allSorts[] = {Sort::size, Sort::lastUsed, Sort::name};

    static constexpr int placeholderCount = 6;
    static constexpr int placeholderHeight = 60;
    static constexpr int searchHeight = 40;
    static constexpr int pillsHeight = 32;
    static constexpr int rowGap = 8;

    UninstallView(Uninstaller& uninstaller, Router& router, const Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] static QString rawValue(Sort sort);
    [[nodiscard]] static std::optional<Sort> sortFromRawValue(const QString& raw);
    [[nodiscard]] static QString label(Sort sort);
    // The search applied to the list (the name only, case ignored, marks kept), then the order; ties
    // keep the store's order.
    [[nodiscard]] static std::vector<UninstallCandidate> rows(const std::vector<UninstallCandidate>& candidates,
                                                              const QString& search, Sort sort);

    [[nodiscard]] const QString& search() const { return m_search; }
    [[nodiscard]] Sort sort() const { return m_sort; }
    void setSearch(const QString& search);
    void setSort(Sort sort);

    [[nodiscard]] QWidget* backPill() const { return m_back; }
    [[nodiscard]] HeaderPill* headerPill() const { return m_pill; }
    [[nodiscard]] QLineEdit* searchField() const { return m_field; }
    [[nodiscard]] QWidget* searchBox() const { return m_searchBox; }
    [[nodiscard]] SegmentedPills* sortPills() const { return m_pills; }
    // The rows made so far, top first: those near the view once shown, and the ones met while
    // scrolling. Empty while the placeholders or a message stand in.
    [[nodiscard]] std::vector<UninstallRow*> shownRows() const;
    [[nodiscard]] std::vector<QWidget*> placeholders() const { return m_placeholders; }
    // The message in place of the list; empty when there is none.
    [[nodiscard]] QString message() const;
    [[nodiscard]] QString footnote() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showPlaceholders();
    void clearPlaceholders();
    UninstallRow* makeRow(size_t index, bool enters);

    Uninstaller& m_uninstaller;
    Router& m_router;
    const Clock& m_clock;
    QString m_search;
    Sort m_sort = Sort::size;

    QWidget* m_back = nullptr;
    HeaderPill* m_pill = nullptr;
    QWidget* m_searchBox = nullptr;
    QLineEdit* m_field = nullptr;
    SegmentedPills* m_pills = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_footnote = nullptr;
    std::vector<QWidget*> m_placeholders;
    LazyRows* m_lazy = nullptr;
    std::vector<UninstallCandidate> m_shown; // the list's apps, in its order
    QHash<QString, UninstallRow*> m_rows;    // the rows made, by the app's identity
};
