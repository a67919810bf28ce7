#pragma once

#include "App/DetailTarget.h"
#include "System/AppUsage.h"
#include "Views/Detail/DetailLayout.h"

#include <QWidget>

#include <optional>

class DetailBody;

// One of the three solutions views, shown for a subject: it is handed the subject's latest row
// (none once it no longer runs) and the screen's width, and changes its body in place.
class DetailView : public QWidget {
    Q_OBJECT

public:
    explicit DetailView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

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
    [[nodiscard]] virtual DetailBody* body() const = 0;

protected:
    // Works the content out again from the reading and the stores, and shows it.
    virtual void refresh() = 0;

    DetailTarget m_target;
    std::optional<AppUsage> m_usage;
    DetailLayout m_layout;
};
