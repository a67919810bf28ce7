#pragma once

#include "Core/Tone.h"

#include <QWidget>

// A small capsule of a tone: an optional 7 pt dot, then one line of text in sans semibold, 10 pt of
// padding each side, 2.08 x the font size tall.
class StatusChip final : public QWidget {
    Q_OBJECT

public:
    StatusChip(const QString& text, Tone tone, bool withDot, qreal fontSize, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setTone(Tone tone);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] Tone tone() const { return m_tone; }
    // The capsule's exact size in points (the widget rounds it up to whole pixels).
    [[nodiscard]] QSizeF chipSize() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Tone m_tone;
    bool m_withDot;
    qreal m_fontSize;
};
