#pragma once

#include "Design/WrappedText.h"

#include <QColor>
#include <QWidget>

// A centred text of the disk heroes (a headline or its sentence) wrapped over as many lines as it
// needs within a maximum width, as tall as its lines.
class DiskHeadline final : public QWidget {
    Q_OBJECT

public:
    DiskHeadline(const StyledText& text, const QColor& color, qreal lineSpacing, qreal maxWidth, QWidget* parent = nullptr);

    void setText(const StyledText& text);
    [[nodiscard]] QString plainText() const { return m_text.text().plainText(); }
    [[nodiscard]] const StyledText& text() const { return m_text.text(); }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] qreal textWidth(int width) const;

    mutable WrappedText m_text;
    QColor m_color;
    qreal m_maxWidth;
};
