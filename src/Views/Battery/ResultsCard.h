#pragma once

#include "Stores/BatteryAdvisor.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;
class ResultRow;

// The battery page's "Ce qui a été fait": one line per result of the advisor, with its undo.
class ResultsCard final : public QWidget {
    Q_OBJECT

public:
    explicit ResultsCard(BatteryAdvisor& advisor, QWidget* parent = nullptr);

    [[nodiscard]] std::vector<ResultRow*> rows() const { return m_rows; }

private:
    void rebuild();

    BatteryAdvisor& m_advisor;
    QVBoxLayout* m_list;
    std::vector<ResultRow*> m_rows;
    std::vector<BatteryAdvisor::Result> m_shown;
};
