/*
 * Paints a small settings window from fixed vertical offsets, with a switch driven by the access
 * flag and a pill driven by the guide's phase. Both painting passes look the phase up in the same
 * pill table and share one mark rectangle, so the spinner lands in the gap that the still pass
 * leaves for it. The still part has to come first, because its pill fill would cover a spinner
 * already drawn. No state is held: access, phase and angle come in with each call.
 */
#include "Views/Onboarding/SettingsPreview.h"

#include "Design/ContinuousShape.h"
#include "Design/MiniLights.h"
#include "Design/OnboardingPalette.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "Views/Lighten/Spinner.h"
#include "Views/Onboarding/OnboardingPieces.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double padTop = 14;
constexpr double pad = 16;
constexpr double titleBar = 16;
// Each offset builds on the one before, so changing a height moves everything below it. The
// section starts at 44, the heading at 62, the row at 97 and the pill at 159, which makes the card
// 205 high.
constexpr double sectionTop = padTop + titleBar + 14;
constexpr double sectionHeight = 17;
constexpr double headingTop = sectionTop + sectionHeight + 1;
constexpr double headingHeight = 23;
constexpr double rowTop = headingTop + headingHeight + 12;
constexpr double rowHeight = 10 + 30 + 10;
constexpr double pillTop = rowTop + rowHeight + 12;
constexpr double pillHeight = 30;

// An empty indicator stands for the spinner, which gets a slightly larger square than a symbol.
double indicatorSide(const SettingsPreview::Pill& look)
{
    return look.indicator.isEmpty() ? 14 : 12;
}

// Left inset, mark, gap, text and right inset: with the spinner that is 46 plus the text's width,
// with a symbol 44. The font must be the one the text is painted with, or the capsule will not fit
// its words.
double pillWidthFor(const SettingsPreview::Pill& look, const QFont& font)
{
    return 12 + indicatorSide(look) + 8 + QFontMetricsF(font).horizontalAdvance(look.text) + 12;
}

// The pill's symbol or spinner.
QRectF markRect(const SettingsPreview::Pill& look)
{
    // The mark is centred in the pill's height: a 14 spinner starts at y 167, a 12 symbol at 168,
    // both at x 28.
    const double side = indicatorSide(look);
    return {pad + 12, pillTop + (pillHeight - side) / 2, side, side};
}

} // namespace

SettingsPreview::Pill SettingsPreview::pill(OnboardingModel::GuidePhase phase)
{
    switch (phase) {
    case OnboardingModel::GuidePhase::idle:
        return {QStringLiteral("hourglass"), QStringLiteral("Sorvel attend votre autorisation"), Theme::inkTertiary, Theme::control};
    case OnboardingModel::GuidePhase::waiting:
        return {QString(), QStringLiteral("En attente de l'autorisation…"), Theme::inkTertiary, Theme::control};
    // Leaves the switch for the return below, which gives every path a pill. With no default case,
    // a compiler can warn when a phase is added but not handled here.
    case OnboardingModel::GuidePhase::done:
        break;
    }
    return {QStringLiteral("checkmark"), QStringLiteral("Autorisation reçue, merci !"), Theme::okInk, Theme::okSoft};
}

QSizeF SettingsPreview::size()
{
    return {width, pillTop + pillHeight + pad};
}

// The switch ends 10 inside the row's right edge and is centred in its height: x 236 to 274, y 111
// to 133. Painting uses this same rectangle, so a host that points at the switch stays in step
// with the picture.
QRectF SettingsPreview::switchRect()
{
    return {width - pad - 10 - 38, rowTop + (rowHeight - 22) / 2, 38, 22};
}

void SettingsPreview::paint(QPainter& painter, bool granted, OnboardingModel::GuidePhase phase, double spinnerAngle)
{
    paintStill(painter, granted, phase);
    paintSpinner(painter, phase, spinnerAngle);
}

void SettingsPreview::paintStill(QPainter& painter, bool granted, OnboardingModel::GuidePhase phase)
{
    OnboardingPieces::paintGlass(painter, QRectF(QPointF(), size()), 24, OnboardingPalette::panelFill, 0.24);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    MiniLights::paint(painter, QPointF(pad, padTop + (titleBar - MiniLights::dot) / 2));
    painter.setPen(Theme::inkSecondary);
    painter.setFont(Theme::sans(12));
    painter.drawText(QRectF(pad + MiniLights::width + 14, padTop, 200, titleBar), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Paramètres"));
    painter.setFont(Theme::sans(12.5));
    painter.drawText(QRectF(pad, sectionTop, width - 2 * pad, sectionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Confidentialité et sécurité"));
    QFont heading = Theme::sans(17, QFont::DemiBold);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    painter.setFont(heading);
    painter.setPen(Theme::ink);
    painter.drawText(QRectF(pad, headingTop, width - 2 * pad, headingHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Accès complet au disque"));

    const QRectF row(pad, rowTop, width - 2 * pad, rowHeight);
    painter.fillPath(ContinuousShape::roundedRect(row, 16), OnboardingPalette::appRowFill);
    ContinuousShape::strokeInside(painter, row, 16, Theme::white(), 1);
    const QRectF tile(row.left() + 10, row.top() + 10, 30, 30);
    painter.fillPath(ContinuousShape::roundedRect(tile, 8), Theme::white());
    ContinuousShape::strokeInside(painter, tile, 8, Theme::buttonBorder, 1);
    OnboardingPieces::paintLogo(painter, tile.center(), 17, Theme::ink);
    painter.setFont(Theme::sans(15, QFont::DemiBold));
    painter.drawText(QRectF(tile.right() + 10, row.top(), 150, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Sorvel"));
    const QRectF track = switchRect();
    if (granted)
        painter.fillPath(ContinuousShape::capsule(track), Theme::blackPill());
    else
        painter.fillPath(ContinuousShape::capsule(track), OnboardingPalette::switchOff);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::white());
    // The 18 knob keeps 2 of track around it at either end: its left edge is at 254 when granted
    // and at 238 when not.
    painter.drawEllipse(QRectF(granted ? track.right() - 2 - 18 : track.left() + 2, track.top() + 2, 18, 18));

    const Pill look = pill(phase);
    const QFont font = Theme::sans(13, QFont::DemiBold);
    const double pillWidth = pillWidthFor(look, font);
    const QRectF capsule(pad, pillTop, pillWidth, pillHeight);
    painter.fillPath(ContinuousShape::capsule(capsule), look.fill);
    const QRectF mark = markRect(look);
    // For the spinner nothing is drawn here, but its square stays reserved and the text starts
    // after it either way.
    if (!look.indicator.isEmpty())
        Symbols::paint(painter, mark, look.indicator, look.indicator == QLatin1String("checkmark") ? 11 : 12, look.ink,
                       look.indicator == QLatin1String("checkmark") ? QFont::Bold : QFont::DemiBold);
    painter.setFont(font);
    // The pen was switched off for the knob and has to be set again, or the text would not show.
    painter.setPen(look.ink);
    painter.drawText(QRectF(mark.right() + 8, capsule.top(), pillWidth, pillHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     look.text);
    painter.restore();
}

void SettingsPreview::paintSpinner(QPainter& painter, OnboardingModel::GuidePhase phase, double angle)
{
    const Pill look = pill(phase);
    // Phases with a symbol have nothing that turns, so hosts may call this for any phase.
    if (!look.indicator.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Trimming 0.7 from each side turns the 14 square into 12.6 around the same centre.
    Spinner::paint(painter, markRect(look).adjusted(0.7, 0.7, -0.7, -0.7), look.ink, 2, angle);
    painter.restore();
}
