/*
 * Lays out a divider, two texts and a switch, and reports clicks without knowing which preference
 * they change. The state lives in the inner switch alone: the click handler, the one place that
 * emits `toggled`, reads it from there, and setOn() writes the caller's stored value into it.
 */
#include "Views/Detail/CurveSwitch.h"

#include "Design/ClampedText.h"
#include "Design/SorvelSwitch.h"
#include "Design/Theme.h"
#include "Views/Detail/Divider.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CurveSwitch::CurveSwitch(const QString& title, const QString& subtitle, bool on, QWidget* parent)
    : QWidget(parent)
    , m_switch(new SorvelSwitch(title, on))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Divider(Qt::Horizontal));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 12, 0, 0);
    row->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new ClampedText(title, Theme::sans(14.5, QFont::DemiBold), Theme::ink, 4));
    texts->addWidget(new ClampedText(subtitle, Theme::sans(12.5), Theme::inkSecondary, 4));
    row->addLayout(texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(row);
    connect(m_switch, &QAbstractButton::clicked, this, [this] { Q_EMIT toggled(m_switch->isOn()); });
}

void CurveSwitch::setOn(bool on)
{
    // After a click, the caller's preference may signal its change and come back here with the
    // state already shown; then nothing is set.
    if (m_switch->isOn() != on)
        m_switch->setOn(on);
}

bool CurveSwitch::isOn() const
{
    return m_switch->isOn();
}
