#pragma once

#include "Stores/BatteryAdvice.h"

#include <QWidget>

#include <vector>

class AdviceRow;
class BatteryAdvisor;
class Card;
class PillButton;
class QLabel;
class QVBoxLayout;
class Spinner;

// The battery page's list of savings while on battery: a row per advice, ticked unless the user
// unticked it, and the button that applies the ticked ones; an all-clear when there is nothing to save.
class AdviceCard final : public QWidget {
    Q_OBJECT

public:
    AdviceCard(BatteryAdvisor& advisor, QWidget* parent = nullptr);

    // Keeps the rows of the advice it already shows: a list with the same identifiers makes no widget.
    void setAdvice(std::vector<BatteryAdvice> advice);

    [[nodiscard]] int selectedCount() const;
    [[nodiscard]] std::vector<AdviceRow*> rows() const { return m_rows; }
    [[nodiscard]] QWidget* emptyState() const { return m_empty; }
    [[nodiscard]] PillButton* applyButton() const { return m_apply; }
    [[nodiscard]] Spinner* spinner() const { return m_spinner; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSelection();
    void placeSpinner();

    BatteryAdvisor& m_advisor;
    std::vector<BatteryAdvice> m_advice;
    Card* m_card;
    QWidget* m_empty;
    QVBoxLayout* m_rowsLayout;
    QWidget* m_applyRow;
    std::vector<AdviceRow*> m_rows;
    PillButton* m_apply;
    Spinner* m_spinner;
};
