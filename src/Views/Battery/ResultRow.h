#pragma once

#include "Stores/BatteryAdvisor.h"

#include <QWidget>

class PillButton;
class StatusChip;

// One line of what the last application did: its title and detail, then "Annulé", its undo
// button, "Non fait" or nothing. An undone line is drawn faded.
class ResultRow final : public QWidget {
    Q_OBJECT

public:
    explicit ResultRow(const BatteryAdvisor::Result& result, QWidget* parent = nullptr);

    [[nodiscard]] const BatteryAdvisor::Result& result() const { return m_result; }
    [[nodiscard]] qreal opacity() const;
    // Null unless shown.
    [[nodiscard]] PillButton* undoButton() const { return m_undo; }
    [[nodiscard]] StatusChip* failedChip() const { return m_failed; }
    [[nodiscard]] QRectF undoneTextRect() const;

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void undoRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QWidget* trailing() const;

    BatteryAdvisor::Result m_result;
    PillButton* m_undo = nullptr;
    StatusChip* m_failed = nullptr;
};
