#pragma once

#include "Design/WrappedText.h"

#include <QColor>
#include <QWidget>

// A centred headline or sentence wrapped over as many lines as it needs within a maximum width, as
// tall as its lines. With a line cap it shrinks (down to `floor`) before it drops lines.
class CentredText final : public QWidget {
    Q_OBJECT

public:
    CentredText(const StyledText& text, const QColor& color, qreal lineSpacing, qreal maxWidth, QWidget* parent = nullptr,
                int maxLines = 0, qreal floor = 1);

    void setText(const StyledText& text);
    [[nodiscard]] QString plainText() const { return m_text.text().plainText(); }
    [[nodiscard]] const StyledText& text() const { return m_text.text(); }
    // The lines and the scale at the current width.
    [[nodiscard]] int lineCount() const;
    [[nodiscard]] qreal textScale() const;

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
