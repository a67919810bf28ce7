#pragma once

#include <QWidget>

#include <optional>

// One figure of the before-and-after bar: its symbol in a circle, its label, and the figure before
// (struck through once the new one is in), an arrow and the figure after, or "mesure…" while the new
// measure is pending. The figures stay on one line, shrinking to 0.8 of their size before they run out.
class CompareCell final : public QWidget {
    Q_OBJECT

public:
    struct Content {
        QString symbol;
        QString label;
        std::optional<QString> before;
        std::optional<QString> after;
        bool ok = false;

        bool operator==(const Content&) const = default;
    };

    static constexpr qreal circleSize = 38;
    static constexpr qreal shrinkFloor = 0.8;

    explicit CompareCell(const Content& content, QWidget* parent = nullptr);

    void setContent(const Content& content);
    [[nodiscard]] const Content& content() const { return m_content; }
    // What the figures line says, the arrow read as "puis".
    [[nodiscard]] static QString spoken(const Content& content);
    // Where the symbol's circle is drawn.
    [[nodiscard]] QRectF circleRect() const;
    // The scale the figures line is drawn at, in the current width.
    [[nodiscard]] qreal figureScale() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Run {
        QString text;
        QFont font;
        QColor color;
        bool struck = false;
    };
    [[nodiscard]] std::vector<Run> runs() const;
    [[nodiscard]] static qreal runsWidth(const std::vector<Run>& runs, qreal scale);
    [[nodiscard]] qreal textHeight() const;

    Content m_content;
};
