#pragma once

#include "Views/Live/LiveList.h"

#include <QIcon>
#include <QWidget>

class UsageColumn;

// The last line of a live list, "Le système et le reste": what no listed row accounts for, so that the
// list adds up to the totals at the top. Paler than an app row, no click, one long tooltip.
class RestRow final : public QWidget {
    Q_OBJECT

public:
    // `machine` is the computer's picture, looked up once by whoever builds the page; none draws the
    // "desktopcomputer" symbol instead.
    RestRow(const QIcon& machine, QWidget* parent = nullptr);

    void setRest(const LiveList::Rest& rest, bool includesServices);
    void setCompact(bool compact);

    [[nodiscard]] const LiveList::Rest& rest() const { return m_rest; }
    [[nodiscard]] bool includesServices() const { return m_includesServices; }
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] UsageColumn* processorColumn() const { return m_cpu; }
    [[nodiscard]] UsageColumn* memoryColumn() const { return m_memory; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QIcon m_machine;
    LiveList::Rest m_rest;
    bool m_includesServices = true;
    bool m_compact = false;
    UsageColumn* m_cpu;
    UsageColumn* m_memory;
};
