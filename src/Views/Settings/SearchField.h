#pragma once

#include <QWidget>

class QLineEdit;

// A search field on a light capsule: the magnifying glass, then a borderless text field with its
// placeholder.
class SearchField final : public QWidget {
    Q_OBJECT

public:
    struct Style {
        double height;
        double padding;    // left and right
        double fontSize;
        double symbolSize;
        int symbolWeight;
    };

    SearchField(const QString& placeholder, const Style& style, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* edit() const { return m_edit; }
    [[nodiscard]] QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    QLineEdit* m_edit;
};
