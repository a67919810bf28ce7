#pragma once

#include "Stores/DetailTarget.h"
#include "System/AppUsage.h"
#include "System/SystemMonitor.h"
#include "Views/Detail/DetailLayout.h"

#include <QWidget>

#include <optional>
#include <vector>

class AppThrottler;
class BackgroundPauser;
class BrowserTabsStore;
class Clock;
class DetailBody;
class Preferences;
class Router;
class SolutionActions;
class ToastCenter;

// One of the three solutions views, shown for a subject: it is handed the subject's latest row
// (none once it no longer runs) and the screen's width, and changes its body in place.
class DetailView : public QWidget {
    Q_OBJECT

public:
    // What the solutions screen reads and acts through, whichever view its subject calls for.
    struct Needs {
        SystemMonitor& monitor;
        Router& router;
        Preferences& preferences;
        ToastCenter& toasts;
        const Clock& clock;
        SolutionActions& solutions;
        BrowserTabsStore& tabs;
        AppThrottler& throttler;
        BackgroundPauser& pauser;
    };

    void setReading(const DetailTarget& target, const std::optional<AppUsage>& usage, DetailLayout layout)
    {
        m_target = target;
        m_usage = usage;
        m_layout = layout;
        refresh();
    }

    [[nodiscard]] const DetailTarget& target() const { return m_target; }
    [[nodiscard]] const std::optional<AppUsage>& usage() const { return m_usage; }
    [[nodiscard]] DetailLayout layoutWidth() const { return m_layout; }
    [[nodiscard]] DetailBody* body() const { return m_body; }

protected:
    DetailView(const Needs& stores, const DetailTarget& target, const std::optional<AppUsage>& usage,
               DetailLayout layout, QWidget* parent);

    // Lays the view's body in it, edge to edge, once.
    void setBody(DetailBody* body);
    // The subject's own recent points, oldest first; none before its first sample.
    [[nodiscard]] std::vector<SystemMonitor::AppPoint> subjectHistory() const;

    // Works the content out again from the reading and the stores, and shows it.
    virtual void refresh() = 0;

    Needs m_stores;
    DetailTarget m_target;
    std::optional<AppUsage> m_usage;
    DetailLayout m_layout;
    DetailBody* m_body = nullptr;
};
