#pragma once

#include "Stores/CleaningRun.h"

#include <QWidget>

class QHBoxLayout;

// One category of a cleaning run: its icon with the category's colour dot, its title and how its
// files go, and at the right end what became of it (its size, busy, the freed size and "Fait", a
// warn chip when files were left, or "Arrêté").
class StepLine final : public QWidget {
    Q_OBJECT

public:
    // What the removal does to a category's files, under its name; and a partly cleaned step's figures.
    [[nodiscard]] static QString removalLine(const CleanCategory& category);
    [[nodiscard]] static QString partialText(int64_t freed, int64_t size);

    explicit StepLine(const CleaningRun::Step& step, QWidget* parent = nullptr);

    void setStep(const CleaningRun::Step& step);
    [[nodiscard]] const CleaningRun::Step& step() const { return m_step; }
    [[nodiscard]] QWidget* status() const { return m_status; }
    // The status as words: the size, "En cours", the freed size then "Fait", the chip's text, "Arrêté".
    [[nodiscard]] QString statusText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void makeStatus();

    CleaningRun::Step m_step;
    QHBoxLayout* m_row;
    QWidget* m_status = nullptr;
    std::optional<CleaningRun::Step::State> m_shownState;
};
