#pragma once

#include "Views/Live/LiveList.h"

#include <QWidget>

class SegmentedPills;

// The three sort pills of the live list ("A-Z", "Processeur", "Mémoire") on the shared segmented
// control: the black pill glides to a newly chosen key; the chosen figure pill carries an arrow of
// its direction and "A-Z" turns "Z-A" when names run backwards. A click asks the owner to choose.
class SortPills final : public QWidget {
    Q_OBJECT

public:
    explicit SortPills(LiveList::Sort sort, QWidget* parent = nullptr);

    void setSort(LiveList::Sort sort);
    [[nodiscard]] LiveList::Sort sort() const { return m_sort; }
    [[nodiscard]] SegmentedPills* pills() const { return m_pills; }

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(LiveList::SortKey key);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void label();

    LiveList::Sort m_sort;
    SegmentedPills* m_pills;
};
