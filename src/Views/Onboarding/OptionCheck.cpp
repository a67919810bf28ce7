/*
 * Draws a check box with its title as one clickable row, keeping its state, its spoken description
 * and its picture in step through setOn().
 */
#include "Views/Onboarding/OptionCheck.h"

#include "Design/CheckBox.h"
#include "Design/Theme.h"

#include <QPainter>

namespace {

constexpr double box = 18;
constexpr double gap = 8;

} // namespace

OptionCheck::OptionCheck(const QString& title, bool on, QWidget* parent)
    : Pressable(parent)
    , m_title(title)
    , m_on(on)
{
    setAccessibleName(title);
    setAccessibleDescription(on ? QStringLiteral("activé") : QStringLiteral("désactivé"));
    setFixedSize(sizeHint());
    // The state changes before the signal, so receivers that ask isOn() get the new value. setOn()
    // called from code sends no signal.
    connect(this, &QAbstractButton::clicked, this, [this] {
        setOn(!m_on);
        Q_EMIT toggledOn(m_on);
    });
}

void OptionCheck::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    setAccessibleDescription(on ? QStringLiteral("activé") : QStringLiteral("désactivé"));
    update();
}

QSize OptionCheck::sizeHint() const
{
    // A title 120 points wide gives 18 + 8 + 120 = 146 by 32; paintEvent() places box and text by
    // the same two constants.
    return {int(box + gap) + Theme::textWidth(m_title, 14, QFont::Medium), 32};
}

void OptionCheck::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    CheckBox::paint(painter, QRectF(0, (height() - box) / 2, box, box), m_on ? CheckBox::State::on : CheckBox::State::off);
    painter.setFont(Theme::sans(14, QFont::Medium));
    painter.setPen(Theme::inkSoft);
    painter.drawText(QRectF(box + gap, 0, width() - box - gap, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}
