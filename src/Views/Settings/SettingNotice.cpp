/*
 * Lays out a warning text and its button, and paints the band behind them. The constructor takes
 * the action as a callback, run at each click, so the notice knows nothing of where it leads.
 */
#include "Views/Settings/SettingNotice.h"

#include "Design/ContinuousShape.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "Views/Settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SettingNotice::SettingNotice(const QString& text, const QString& action, std::function<void()> perform,
                             QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 6, 6);
    row->setSpacing(10);
    m_text = SettingsText::label(text, 13.5, Theme::warnInk);
    // The stretch gives the text all the width the button leaves, so a long warning wraps instead
    // of pushing the button out.
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addSpacing(4);
    m_button = new PillButton({PillButtonStyle::Kind::secondary, 32, 13.5, false, 12.0}, action);
    connect(m_button, &QAbstractButton::clicked, this, [perform = std::move(perform)] {
        // Calling an empty std::function throws, so without a callback a click does nothing.
        if (perform)
            perform();
    });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
}

void SettingNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), radius), Theme::warnSoft);
}
