#pragma once

#include "Design/PillButtonStyle.h"
#include "Design/Pressable.h"

#include <QFont>

// A button drawn as a pill of a PillButtonStyle: its label (an optional symbol, then one line of text
// in sans semibold) on the kind's background, dimmed while pressed or disabled. A click anywhere on
// the capsule counts, padding included, even where a text pill draws nothing.
class PillButton final : public Pressable {
    Q_OBJECT

public:
    // A symbol before the text.
    struct Symbol {
        QString name;
        qreal size = 0;
        int weight = QFont::Normal;
        qreal spacing = 8; // between the symbol and the text
    };

    PillButton(const PillButtonStyle& style, const QString& text, QWidget* parent = nullptr);

    void setStyle(const PillButtonStyle& style);
    [[nodiscard]] const PillButtonStyle& style() const { return m_style; }
    void setSymbol(const Symbol& symbol);

    // What the pill is drawn at: 0.72 pressed; else 1, or 0.5 for a disabled pill other than primary.
    [[nodiscard]] qreal opacity() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The kind's background in `rect`.
    static void paintBackground(QPainter& painter, const QRectF& rect, PillButtonStyle::Kind kind, bool enabled);

protected:
    [[nodiscard]] QPainterPath hitShape() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] qreal labelWidth() const;
    void applySizePolicy();

    PillButtonStyle m_style;
    Symbol m_symbol;
};
