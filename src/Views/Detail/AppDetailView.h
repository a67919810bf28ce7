#pragma once

#include "Stores/DetailTarget.h"
#include "System/SystemSnapshot.h"
#include "Views/Detail/DetailLayout.h"
#include "Views/Detail/DetailView.h"

#include <QWidget>

#include <optional>

class BackPill;
class QVBoxLayout;

// The solutions screen: finds the subject of the router's detail in the latest snapshot and hands
// it, with the screen's width, to the view its kind calls for. A new snapshot or width updates that
// view in place; the view is swapped only when the subject calls for another one. Without a subject
// it shows only a way back home.
class AppDetailView final : public QWidget {
    Q_OBJECT

public:
    enum class Shown { backOnly, app, task, systemItem };

    // The view a subject calls for, from its stored kind and name only.
    [[nodiscard]] static Shown shownFor(const std::optional<DetailTarget>& target);
    // The subject's row: the first in the snapshot's order whose key is the subject's.
    [[nodiscard]] static std::optional<AppUsage> usageFor(const std::optional<DetailTarget>& target,
                                                         const std::optional<SystemSnapshot>& snapshot);

    explicit AppDetailView(const DetailView::Needs& stores, QWidget* parent = nullptr);

    [[nodiscard]] Shown shown() const { return m_shown; }
    // The view on show; none with only the back pill.
    [[nodiscard]] DetailView* view() const { return m_view; }
    [[nodiscard]] BackPill* homePill() const { return m_homePill; }
    [[nodiscard]] DetailLayout detailLayout() const { return {qreal(width())}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    DetailView::Needs m_stores;
    QVBoxLayout* m_column;
    Shown m_shown = Shown::backOnly;
    DetailView* m_view = nullptr;
    BackPill* m_homePill = nullptr;
    bool m_built = false;
};
