#pragma once

#include "Design/Animation.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

// A capsule of an optional symbol and one line of text, of a style: the live rows' chips ("Fermée",
// "Système", "Protégée"), their idle and slowed badges and the live header's freed chip. It keeps its
// natural width: never squeezed, never cut.
class AnimatedValue;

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

    // With an animation the old text cross-fades into the new one while the capsule's width moves
    // from the old to the new; without one the text and width change at once. text() is the new
    // text from the call on.
    void setText(const QString& text, const Animation* animation = nullptr);
    void setStyle(const Style& style);
    [[nodiscard]] const QString& text() const { return m_text; }
    // How far the change of text under way has gone, 0 to 1; 1 when none is.
    [[nodiscard]] double changeProgress() const;
    [[nodiscard]] const Style& style() const { return m_style; }

    // The capsule's exact size for a text.
    [[nodiscard]] static QSizeF chipSize(const Style& style, const QString& text);
    // The capsule in `frame` (its height), for hosts that paint it themselves.
    static void paint(QPainter& painter, const QRectF& frame, const Style& style, const QString& text);

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    // At each step of an animated change of text: the size hint moved, the host places the chip again.
    void widthChanging();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] qreal shownWidth() const;

    Style m_style;
    QString m_text;
    // During an animated change: the text fading out and the width the capsule started from.
    QString m_previous;
    qreal m_fromWidth = 0;
    AnimatedValue* m_change = nullptr;
};
