#pragma once

#include <QColor>
#include <QWidget>

// One figure of a total on a white capsule 72 pt high: a symbol in a 48 pt circle, then the value in
// the number font (shrinking to 80 % before it is cut) over its caption. It takes any width offered.
class TotalPill final : public QWidget {
    Q_OBJECT

public:
    struct Content {
        QString symbol;
        QColor background;
        QColor foreground;
        QString value;
        QString caption;

        bool operator==(const Content&) const = default;
    };

    static constexpr qreal pillHeight = 72;
    static constexpr qreal circle = 48;
    static constexpr qreal leadingPadding = 12;
    static constexpr qreal trailingPadding = 22;
    static constexpr qreal spacing = 14;

    explicit TotalPill(const Content& content, QWidget* parent = nullptr);

    void setContent(const Content& content);
    [[nodiscard]] const Content& content() const { return m_content; }
    // The circle, in the pill's coordinates.
    [[nodiscard]] QRectF circleRect() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content m_content;
};
