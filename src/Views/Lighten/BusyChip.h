#pragma once

#include <QWidget>

// The chip at the right end of a step row while the step runs: a spinner and a short text on violet.
class BusyChip final : public QWidget {
    Q_OBJECT

public:
    explicit BusyChip(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
