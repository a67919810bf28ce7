#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

// One line of text made of runs, each in its own font (a headline: sans, serif accent, sans). It
// carries no colour: the caller draws it in the colour around it.
class StyledText {
public:
    struct Run {
        QString text;
        QFont font;
        bool operator==(const Run&) const = default;
    };

    StyledText() = default;
    explicit StyledText(QList<Run> runs);

    [[nodiscard]] const QList<Run>& runs() const { return m_runs; }
    [[nodiscard]] QString plainText() const;

    // The width the line takes, and the height and ascent of its tallest run.
    [[nodiscard]] qreal width() const;
    [[nodiscard]] qreal height() const;
    [[nodiscard]] qreal ascent() const;

    // The line cut at its end with "…" so that it fits `width`; the line itself when it fits.
    [[nodiscard]] StyledText elided(qreal width) const;

    // Draws the line on one baseline, vertically centred in `rect` and placed by `horizontal`.
    void draw(QPainter& painter, const QRectF& rect, Qt::Alignment horizontal, const QColor& color) const;

    // The line shaped once in a colour, for a widget that draws the same words at every paint.
    class Shaped {
    public:
        // As StyledText::draw.
        void draw(QPainter& painter, const QRectF& rect, Qt::Alignment horizontal) const;

    private:
        friend class StyledText;
        std::shared_ptr<const QTextLayout> m_layout;
    };
    [[nodiscard]] Shaped shaped(const QColor& color) const;

private:
    QList<Run> m_runs;
};
