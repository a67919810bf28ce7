#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

// A capsule of an optional symbol and one line of text, of a style: the live rows' chips ("Fermée",
// "Système", "Protégée"), their idle and slowed badges and the live header's freed chip. It keeps its
// natural width: never squeezed, never cut.
class CapsuleChip final : public QWidget {
    Q_OBJECT

public:
    struct Style {
        QColor fill;
        QColor ink;
        QFont font;
        qreal height = 30;
        qreal leadingPadding = 12;
        qreal trailingPadding = 12;
        QString symbol; // none when empty
        qreal symbolSize = 0;
        int symbolWeight = QFont::Normal;
        qreal symbolBox = 0; // the frame the symbol is centred in; its size when 0
        qreal spacing = 4;   // between the symbol and the text
    };

    // A row's chip: sans semibold 12.5 pt, 12 pt of padding, 30 pt tall.
    [[nodiscard]] static Style rowChip(const QColor& fill, const QColor& ink);
    // An idle app's badge: "moon.zzz.fill", number font 11.5 pt, violet.
    [[nodiscard]] static Style unusedBadge();
    // A slowed app's badge: "tortoise.fill", sans 11.5 pt, green.
    [[nodiscard]] static Style throttleBadge();
    // The live header's chip of freed memory: a check mark in 16 pt, number font 13 pt, green.
    [[nodiscard]] static Style freedChip();

    CapsuleChip(const Style& style, const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setStyle(const Style& style);
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const Style& style() const { return m_style; }

    // The capsule's exact size for a text.
    [[nodiscard]] static QSizeF chipSize(const Style& style, const QString& text);
    // The capsule in `frame` (its height), for hosts that paint it themselves.
    static void paint(QPainter& painter, const QRectF& frame, const Style& style, const QString& text);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    QString m_text;
};
