#pragma once

#include <QWidget>

// The chip at the right end of a step row once the step is done: a check mark and "Fait" on green.
class DoneChip final : public QWidget {
    Q_OBJECT

public:
    explicit DoneChip(QWidget* parent = nullptr);

    [[nodiscard]] static QString text() { return QStringLiteral("Fait"); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
