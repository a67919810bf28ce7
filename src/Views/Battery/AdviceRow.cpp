/*
 * Lays out one advice as a tick box, a picture, two texts and an effect chip on a rounded
 * background. Both kinds of picture are created once, and setAdvice() shows one of them, so a row
 * can change advice without new widgets. The tick is only displayed here: the caller passes it in
 * and handles the click.
 */
#include "Views/Battery/AdviceRow.h"

#include "Design/AppIconView.h"
#include "Design/CheckBox.h"
#include "Design/ContinuousShape.h"
#include "Design/IconCircle.h"
#include "Design/StatusChip.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shared by the app icon and the symbol circle, so swapping one for the other does not shift the
// texts.
constexpr int iconSide = 40;

} // namespace

AdviceRow::AdviceRow(const BatteryAdvice& advice, bool ticked, QWidget* parent)
    : Pressable(parent)
    , m_check(new CheckBox(CheckBox::State::on, 24))
    , m_icon(new AppIconView(QIcon(), AppIconView::Placeholder::app, iconSide))
    , m_circle(new IconCircle(advice.symbol, iconSide, 17, Theme::white(), Theme::ink, QFont::Normal))
    , m_title(TextLabel::make({}, Theme::sans(17), Theme::ink))
    , m_detail(TextLabel::make({}, Theme::numberFont(14), Theme::inkSecondary))
    , m_effect(new StatusChip({}, Tone::neutral, false, 12.5))
{
    // The row does not take spare height from its column; its height follows from its content.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_detail->setWordWrap(true);
    // Inside a button a label would take the button's text role and lose its own ink.
    m_title->setForegroundRole(QPalette::WindowText);
    m_detail->setForegroundRole(QPalette::WindowText);
    m_icon->setFixedSize(iconSide, iconSide);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(16);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_circle, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    row->addWidget(m_effect, 0, Qt::AlignVCenter);
    // Runs after the layout has adopted the widgets, because it shows one of the pictures, and a
    // widget shown without a parent becomes a window.
    setAdvice(advice, ticked);
}

void AdviceRow::setAdvice(const BatteryAdvice& advice, bool ticked)
{
    m_id = advice.id;
    m_check->setState(ticked ? CheckBox::State::on : CheckBox::State::off);
    // Assistive technologies name the box by what it ticks.
    m_check->setAccessibleName(advice.title);
    setAccessibleName(advice.title);
    // An advice without an app icon falls back to its symbol, so exactly one of the two pictures
    // is shown.
    const bool hasIcon = !advice.appIcon.isNull();
    m_icon->setVisible(hasIcon);
    m_circle->setVisible(!hasIcon);
    if (hasIcon)
        m_icon->setIcon(advice.appIcon, AppIconView::Placeholder::app);
    m_circle->setSystemName(advice.symbol);
    m_title->setText(advice.title);
    m_detail->setText(advice.detail);
    m_effect->setText(advice.strong ? QStringLiteral("Effet fort") : QStringLiteral("Effet moyen"));
    m_effect->setTone(advice.strong ? Tone::warn : Tone::neutral);
    // A new detail text may wrap onto more or fewer lines, so the parent layout has to ask for the
    // height again.
    updateGeometry();
    update();
}

// Tests isHidden() rather than isVisible(): it reflects the choice made in setAdvice() even while
// the page itself is not on screen.
AppIconView* AdviceRow::appIcon() const
{
    return m_icon->isHidden() ? nullptr : m_icon;
}

IconCircle* AdviceRow::symbolCircle() const
{
    return m_circle->isHidden() ? nullptr : m_circle;
}

// The wrapping detail makes the height depend on the width, and the inner layout knows both the
// wrapping and the margins.
int AdviceRow::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

QSize AdviceRow::sizeHint() const
{
    return layout()->sizeHint();
}

// The painted background uses this same path, so the area that takes clicks matches what is seen.
QPainterPath AdviceRow::hitShape() const
{
    return ContinuousShape::roundedRect(QRectF(rect()), radius);
}

void AdviceRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(hitShape(), Theme::surfaceMuted);
}
