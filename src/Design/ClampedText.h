#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QTextLayout;

// A paragraph aligned to the leading edge, wrapped over at most `maxLines` lines of the width it is
// given; what does not fit ends the last line with "…". Its height follows its width.
class ClampedText final : public QWidget {
    Q_OBJECT

public:
    ClampedText(const QString& text, const QFont& font, const QColor& color, int maxLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }
    // The lines as drawn at a width.
    [[nodiscard]] QStringList lines(qreal width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_maxLines;
    // The lines at the last two widths asked: layouts ask the height again and again, at the width
    // given and at the one they would like, and each answer shapes the whole text.
    struct Lines {
        qreal width = -1;
        QStringList lines;
    };
    mutable std::array<Lines, 2> m_lines;
    // The lines shaped as painted, for the text and width they were shaped at.
    std::vector<std::shared_ptr<QTextLayout>> m_shaped;
    qreal m_shapedWidth = -1;
    int m_shapedDpi = 0;
};
