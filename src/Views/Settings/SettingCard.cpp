/*
 * Stacks an option's parts in one column, built once in the constructor; only the detail text can
 * change afterwards, through setDetail(). The accessory and the extra widget become children of
 * the card when the layouts take them in.
 */
#include "Views/Settings/SettingCard.h"

#include "Design/IconCircle.h"
#include "Design/Theme.h"
#include "Views/Settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingCard::SettingCard(const QString& symbol, const QString& category, const QString& title,
                         const std::optional<QString>& detail, QWidget* accessory, QWidget* extra, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 18, 22);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    m_icon = new IconCircle(symbol, iconSize, 19, Theme::white(), Theme::ink, QFont::Normal);
    top->addWidget(m_icon, 0, Qt::AlignVCenter);
    // Pushes the accessory to the far end, and keeps the icon at the near end when there is none.
    top->addStretch(1);
    if (accessory)
        top->addWidget(accessory, 0, Qt::AlignVCenter);
    column->addLayout(top);

    column->addSpacing(16);
    m_category = SettingsText::label(category, 13.5, Theme::inkSecondary);
    column->addWidget(m_category);
    column->addSpacing(2);
    m_title = SettingsText::label(title, 18, Theme::ink);
    column->addWidget(m_title);
    if (detail) {
        // This gap belongs to the detail, so a card without one has no empty space under its
        // title.
        column->addSpacing(4);
        m_detail = SettingsText::label(*detail, 14, Theme::inkSecondary);
        column->addWidget(m_detail);
    }
    if (extra)
        column->addWidget(extra);
    column->addStretch(1);
}

// Does nothing on a card made without a detail: no label is created later. An equal text is
// skipped, which spares a needless update.
void SettingCard::setDetail(const QString& detail)
{
    if (m_detail && m_detail->text() != detail)
        m_detail->setText(detail);
}
