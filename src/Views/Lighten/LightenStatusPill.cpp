/*
 * Draws a small capsule with a state icon and a text, its width fitted to both. setState() is the
 * one way in, used by the constructor too: it stores the state, places the spinner and fixes the
 * size. sizeHint() and paintEvent() use the same constants and iconWidth(), and must go on doing
 * so for the text to fit.
 */
#include "Views/Lighten/LightenStatusPill.h"

#include "Design/ContinuousShape.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "Views/Lighten/Spinner.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr qreal pillHeight = 28;
constexpr qreal leading = 8;
constexpr qreal trailing = 12;
constexpr qreal spacing = 6;
constexpr qreal spinnerSize = 12;
constexpr qreal spinnerPadding = 2;
constexpr qreal textSize = 13;
} // namespace

LightenStatusPill::LightenStatusPill(State state, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_spinner(new Spinner(Theme::violetInk, spinnerSize, this))
{
    // The spinner has to exist by now, as setState() shows or hides it and moves it.
    setState(state, text);
}

QColor LightenStatusPill::foreground(State state)
{
    switch (state) {
    case State::running: return Theme::violetInk;
    case State::done: return Theme::okInk;
    case State::neutral: return Theme::inkTertiary;
    }
    return Theme::inkTertiary;
}

QColor LightenStatusPill::fill(State state)
{
    switch (state) {
    case State::running: return Theme::violetSoft;
    case State::done: return Theme::okSoft;
    case State::neutral: return Theme::surfaceMuted;
    }
    return Theme::surfaceMuted;
}

// The 11 and 9 must match the symbol sizes in paintEvent(); the spinner's slot is 12 + 2 * 2 = 16.
qreal LightenStatusPill::iconWidth() const
{
    switch (m_state) {
    case State::running: return spinnerSize + 2 * spinnerPadding;
    case State::done: return Symbols::box(11);
    case State::neutral: return Symbols::box(9);
    }
    return 0;
}

void LightenStatusPill::setState(State state, const QString& text)
{
    m_state = state;
    m_text = text;
    setAccessibleName(text);
    m_spinner->setVisible(state == State::running);
    // Gives x = 8 + 2 = 10 and y = (28 - 12) / 2 = 8.
    m_spinner->move(int(leading + spinnerPadding), int((pillHeight - spinnerSize) / 2));
    // sizeHint() reads the state and the text, so both are stored first.
    setFixedSize(sizeHint());
    update();
}

QSize LightenStatusPill::sizeHint() const
{
    // While running, the fixed part is 8 + 16 + 6 + 12 = 42; a text of 100.3 makes 142.3, rounded
    // up to 143 so its end is not cut.
    return QSize(int(std::ceil(leading + iconWidth() + spacing + Theme::textWidth(m_text, textSize, QFont::DemiBold) + trailing)),
                 int(pillHeight));
}

void LightenStatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(QRectF(rect())), fill(m_state));
    const QColor ink = foreground(m_state);
    const QRectF icon(leading, 0, iconWidth(), pillHeight);
    // Nothing is painted for the running state, whose icon is the child spinner.
    if (m_state == State::done)
        Symbols::paint(painter, icon, QStringLiteral("checkmark"), 11, ink, QFont::Bold);
    else if (m_state == State::neutral)
        Symbols::paint(painter, icon, QStringLiteral("pause.fill"), 9, ink, QFont::Bold);
    // Must stay the font measured in sizeHint().
    painter.setFont(Theme::sans(textSize, QFont::DemiBold));
    painter.setPen(ink);
    painter.drawText(QRectF(icon.right() + spacing, 0, width(), pillHeight), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
