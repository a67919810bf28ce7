/*
 * Scatters app icons around the app's badge inside a fixed frame centred in the widget. The first
 * show asks for the icons, and the callback stores them, repaints and emits iconsChanged(). Until
 * then paintEvent() draws the badge alone. Icons once received are kept for later shows, while an
 * empty answer lets the next show ask again.
 */
#include "Views/Onboarding/AppsIllustration.h"

#include "Design/AppIconView.h"
#include "Design/ContinuousShape.h"
#include "Design/IconShadow.h"
#include "Design/OnboardingPalette.h"
#include "Design/ShadowCache.h"
#include "Design/Theme.h"
#include "System/InstalledAppIcons.h"
#include "Views/Onboarding/OnboardingPieces.h"

#include <QPainter>

#include <cmath>

AppsIllustration::AppsIllustration(SystemMonitor& monitor, Apps& apps, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_apps(apps)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The origin goes negative when the widget is smaller than the frame, which then overflows equally
// on both sides. In a widget 600 wide it starts at x = 20.
QPointF AppsIllustration::frameOrigin() const
{
    const QRectF slot = contentsRect();
    return slot.center() - QPointF(frameWidth / 2, frameHeight / 2);
}

void AppsIllustration::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_icons.isEmpty() || m_picking)
        return;
    // Raised before the request, so a callback running at once would not have its reset
    // overwritten, and a second show during the wait starts no second pick.
    m_picking = true;
    InstalledAppIcons::pick(int(spots.size()), m_monitor, m_apps, this, [this](QList<QIcon> icons) {
        m_picking = false;
        m_icons = std::move(icons);
        update();
        Q_EMIT iconsChanged();
    });
}

void AppsIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(frameOrigin());
    const IconShadow::Style shadow{0.22, 6, {0, 10}};
    // With fewer icons than spots, the first spots are filled and the others stay empty.
    for (int i = 0; i < std::min<int>(int(spots.size()), int(m_icons.size())); ++i) {
        const Spot& spot = spots[size_t(i)];
        const QRectF frame(-iconSide / 2, -iconSide / 2, iconSide, iconSide);
        painter.save();
        // The origin moves to the icon's centre so that it turns in place: the spot at (70, 24)
        // turns around (116, 70).
        painter.translate(spot.x + iconSide / 2, spot.y + iconSide / 2);
        painter.rotate(spot.angle);
        // The shadow falls straight down whatever the tilt.
        const double a = spot.angle * M_PI / 180;
        // The painter is already rotated, so the offset is turned the other way to cancel it. At
        // -10 degrees the 10 down becomes about (-1.7, 9.8) in the icon's axes, which lands at (0,
        // 10) on screen.
        const QPointF down(shadow.offset.y() * std::sin(a), shadow.offset.y() * std::cos(a));
        IconShadow::paint(painter, frame, m_icons[i], AppIconView::Placeholder::app, shadow, down);
        m_icons[i].paint(&painter, frame.toRect());
        painter.restore();
    }
    // Painted last, so the badge and its shadow lie over any icon they meet.
    const QRectF badge(badgeOrigin, QSizeF(badgeSide, badgeSide));
    const SoftShadow::Style style{OnboardingPieces::shadow(0.3, 30).color, 18, QPointF(0, 20), 30};
    ShadowCache::paint(painter, badge, style);
    painter.fillPath(ContinuousShape::roundedRect(badge, 30), OnboardingPalette::badgeFill);
    ContinuousShape::strokeInside(painter, badge, 30, Theme::white(), 1);
    OnboardingPieces::paintLogo(painter, badge.center(), 48, Theme::ink);
}
