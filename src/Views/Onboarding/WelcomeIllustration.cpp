/*
 * Paints a tilted preview card in the middle of the widget and a floating chip over its upper
 * right part. Each new snapshot from the monitor only schedules a repaint, and painting then reads
 * the monitor's current snapshot, so card and chip describe the same moment.
 */
#include "Views/Onboarding/WelcomeIllustration.h"

#include "Design/FloatingChip.h"
#include "Core/Format.h"
#include "Design/OnboardingPalette.h"
#include "Design/Theme.h"
#include "System/SystemMonitor.h"
#include "Views/Onboarding/OnboardingPieces.h"
#include "Views/Onboarding/PreviewCard.h"

#include <QPainter>

WelcomeIllustration::WelcomeIllustration(SystemMonitor& monitor, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
{
    // Clicks and hovers pass through to whatever lies beneath, as if the picture were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    connect(&monitor, &SystemMonitor::snapshotChanged, this, qOverload<>(&QWidget::update));
}

// An amount is named only when the machine is loaded and there is something to free. A fluid
// machine with freeable memory, or a missing snapshot, gets the plain watching text.
QString WelcomeIllustration::chipText(const std::optional<SystemSnapshot>& snapshot)
{
    if (snapshot && snapshot->state == MachineState::loaded && snapshot->freeableMemory() > 0)
        return QStringLiteral("≈") + Format::nbsp + Format::memory(snapshot->freeableMemory()) + QStringLiteral(" à libérer");
    return QStringLiteral("Sorvel veille");
}

void WelcomeIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::optional<SystemSnapshot>& snapshot = m_monitor.snapshot();
    const qreal dpr = devicePixelRatioF();

    // The card is painted once per state into a picture large enough for its tilt and shadow.
    const QSizeF card = PreviewCard::size();
    const double margin = 60;
    const QSizeF canvas = card + QSizeF(2 * margin, 2 * margin);
    // The key carries everything of the snapshot that the card shows, so a changed reading gets a
    // new picture. The prefix marks the key as this illustration's.
    const QPixmap picture = OnboardingPieces::tilted(QStringLiteral("welcome:") + PreviewCard::stateKey(snapshot), card,
                                                     canvas, cardTilt, cardScaleY, dpr,
                                                     [&snapshot](QPainter& p) { PreviewCard::paint(p, snapshot); });
    // Held as a QRectF on purpose: for a slot 600 wide starting at 0, its right edge is 600, where
    // QRect::right() would give 599.
    const QRectF slot = contentsRect();
    painter.drawPixmap(slot.center() - QPointF(canvas.width() / 2, canvas.height() / 2), picture);

    // The chip, 18 pt from the slot's top and 120 pt from its trailing edge.
    const FloatingChip::Leading logo{QSizeF(18, 18), [](QPainter& p, const QRectF& frame) {
                                         OnboardingPieces::paintLogo(p, frame.center(), 16, Theme::ink);
                                     }, {}};
    const QString text = chipText(snapshot);
    const QSizeF chip = FloatingChip::chipSize(text, FloatingChip::Size::medium, logo);
    // The chip is placed by its centre, so half its size is added to the margins. With a 600 wide
    // slot and a chip 160 by 40, the centre is at x 600 - 120 - 80 = 400 and y 18 + 20 = 38.
    const QPointF center(slot.right() - 120 - chip.width() / 2, slot.top() + 18 + chip.height() / 2);
    FloatingChip::paint(painter, center, text, FloatingChip::Size::medium, Theme::ink, OnboardingPalette::chipFill,
                        chipTilt, logo);
}
