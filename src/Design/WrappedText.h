#pragma once

#include "Design/StyledText.h"

#include <QTextLayout>

#include <memory>

// A headline or paragraph wrapped over lines of a width, each line centred, with extra space between
// lines. With a line cap, a text that needs more lines shrinks (down to `floor` of its size) until it
// fits, and past that keeps only the cap's lines. The layout is kept until the width changes.
class WrappedText {
public:
    explicit WrappedText(StyledText text = {}, qreal lineSpacing = 0, int maxLines = 0, qreal floor = 1);

    void setText(const StyledText& text);
    [[nodiscard]] const StyledText& text() const { return m_text; }

    // Lays the text out in `width` (cheap when the width is the last one); returns the height it takes.
    qreal layout(qreal width);
    [[nodiscard]] int lineCount() const;
    [[nodiscard]] qreal scale() const { return m_scale; }
    [[nodiscard]] qreal height() const { return m_height; }

    // Draws the laid-out lines from the top of `rect`, each centred in its width.
    void draw(QPainter& painter, const QRectF& rect, const QColor& color) const;

private:
    void build(qreal scale);
    int lineUp(qreal width);

    StyledText m_text;
    qreal m_lineSpacing;
    int m_maxLines;
    qreal m_floor;
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_width = -1;
    qreal m_scale = 1;
    qreal m_height = 0;
    int m_shown = 0;
};
