#pragma once

#include <QWidget>

// One numbered instruction of the guide: a black disc with its number, a title and a text that wraps
// onto as many lines as it needs.
class GuideLine final : public QWidget {
    Q_OBJECT

public:
    GuideLine(int number, const QString& title, const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] int number() const { return m_number; }

private:
    int m_number;
};
