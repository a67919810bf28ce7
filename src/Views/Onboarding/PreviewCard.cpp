/*
 * Turns an optional machine snapshot into a fraction and French wording, then paints them as a
 * miniature window. The text helpers and the painter work from the snapshot alone, so nothing is
 * kept between calls. Painting takes its ring value, label, headline and detail from the same
 * helpers that build the state key, which lets a host reuse a picture while the key is unchanged.
 * A missing snapshot is a valid input throughout and gives a waiting card without a chip.
 */
#include "Views/Onboarding/PreviewCard.h"

#include "Design/ContinuousShape.h"
#include "Design/ToneColors.h"
#include "Design/FittedText.h"
#include "Core/Format.h"
#include "Design/MiniLights.h"
#include "Design/MiniRing.h"
#include "Design/OnboardingPalette.h"
#include "Design/Theme.h"
#include "Views/Onboarding/OnboardingPieces.h"

#include <QPainter>

namespace {

constexpr double padTop = 14;
constexpr double pad = 16;
constexpr double titleBar = 16;
constexpr double stateGap = 12;
constexpr double buttonGap = 14;
constexpr double buttonHeight = 40;

} // namespace

double PreviewCard::memoryFraction(const std::optional<SystemSnapshot>& snapshot)
{
    // A zero total would divide by zero below, so it reads as an empty ring, just as a missing
    // snapshot does.
    if (!snapshot || snapshot->memoryTotal == 0)
        return 0;
    // Both sides become doubles before the division, since whole numbers would truncate: 6 used of
    // 8 gives 0.75, not 0.
    return double(snapshot->memoryUsed) / double(snapshot->memoryTotal);
}

QString PreviewCard::memoryLabel(const std::optional<SystemSnapshot>& snapshot)
{
    return snapshot ? Format::memory(snapshot->memoryUsed) : QStringLiteral("…");
}

QString PreviewCard::headline(const std::optional<SystemSnapshot>& snapshot)
{
    if (!snapshot)
        return QStringLiteral("Votre ordinateur");
    return snapshot->state == MachineState::loaded ? QStringLiteral("Votre ordinateur est chargé")
                                               : QStringLiteral("Votre ordinateur est fluide");
}

QString PreviewCard::detail(const std::optional<SystemSnapshot>& snapshot)
{
    if (!snapshot)
        return QStringLiteral("Première mesure en cours…");
    if (snapshot->state == MachineState::fluid)
        return QStringLiteral("Rien ne le ralentit en ce moment");
    // The count only matters once the fluid state has been ruled out. Zero suggestions still needs
    // its own sentence, and one needs the singular: 1 gives "Une app pèse", 3 gives "3 apps
    // pèsent".
    const size_t k = snapshot->suggestions.size();
    if (k == 0)
        return QStringLiteral("Très sollicité en ce moment");
    if (k == 1)
        return QStringLiteral("Une app pèse sur la mémoire");
    return QString::number(k) + QStringLiteral(" apps pèsent sur la mémoire");
}

// Anything new that paint() draws from a snapshot must be added here too, or a picture kept under
// the old key would go on showing the old value.
QString PreviewCard::stateKey(const std::optional<SystemSnapshot>& snapshot)
{
    if (!snapshot)
        return QStringLiteral("none");
    // Seventeen significant digits tell any two different doubles apart, so the smallest move of
    // the ring changes the key even when the rounded label does not.
    return QString::number(memoryFraction(snapshot), 'g', 17) + QLatin1Char('|') + memoryLabel(snapshot) + QLatin1Char('|')
        + headline(snapshot) + QLatin1Char('|') + detail(snapshot)
        + (snapshot->state == MachineState::loaded ? QStringLiteral("|loaded") : QStringLiteral("|fluid"));
}

// The height is the same with or without a snapshot: the fixed parts add up to 112, plus the
// ring's side. It must follow the vertical steps in paint(), whose button ends one pad above this
// bottom edge.
QSizeF PreviewCard::size()
{
    return {width, padTop + titleBar + stateGap + MiniRing::side + buttonGap + buttonHeight + pad};
}

void PreviewCard::paint(QPainter& painter, const std::optional<SystemSnapshot>& snapshot)
{
    const QRectF card(QPointF(), size());
    OnboardingPieces::paintGlass(painter, card, 26, OnboardingPalette::previewFill, 0.3);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    MiniLights::paint(painter, QPointF(pad, padTop + (titleBar - MiniLights::dot) / 2));
    painter.setFont(Theme::sans(12));
    painter.setPen(Theme::inkSecondary);
    painter.drawText(QRectF(pad + MiniLights::width + 14, padTop, 200, titleBar), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Sorvel"));

    const double rowTop = padTop + titleBar + stateGap;
    const bool warm = snapshot && snapshot->state == MachineState::loaded;
    MiniRing::paint(painter, QRectF(pad, rowTop, MiniRing::side, MiniRing::side), memoryFraction(snapshot),
                    memoryLabel(snapshot), warm);
    const double textLeft = pad + MiniRing::side + 16;
    const double textWidth = width - pad - textLeft;
    QFont headlineFont = Theme::sans(17, QFont::DemiBold);
    headlineFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.34);
    const double headlineHeight = 22;
    const double detailHeight = 18;
    const double chipHeight = snapshot ? 2.08 * 12 : 0;
    // The text block is centred against the ring, so its height must count just what will be
    // drawn: 22 + 3 + 18 = 43 without a snapshot, and 8 + 24.96 more with the chip, 75.96 in all.
    const double block = headlineHeight + 3 + detailHeight + (snapshot ? 8 + chipHeight : 0);
    double y = rowTop + (MiniRing::side - block) / 2;
    painter.setPen(Theme::ink);
    painter.setFont(headlineFont);
    painter.drawText(QRectF(textLeft, y, textWidth, headlineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(headlineFont).elidedText(headline(snapshot), Qt::ElideRight, textWidth));
    y += headlineHeight + 3;
    FittedText::draw(painter, QRectF(textLeft, y, textWidth, detailHeight), detail(snapshot), Theme::sans(13), 0.85,
                     Qt::AlignLeft, Theme::inkSecondary);
    y += detailHeight + 8;
    if (snapshot) {
        const Tone tone = warm ? Tone::warn : Tone::ok;
        const ToneColors colors = toneColors(tone);
        OnboardingPieces::paintChip(painter, QPointF(textLeft, y), warm ? QStringLiteral("Chargé") : QStringLiteral("Fluide"),
                                    Theme::sans(12, QFont::DemiBold), colors.ink, colors.fill, chipHeight, 10);
    }

    const QRectF button(pad, rowTop + MiniRing::side + buttonGap, width - 2 * pad, buttonHeight);
    painter.fillPath(ContinuousShape::capsule(button), Theme::blackPill());
    painter.setFont(Theme::sans(14, QFont::DemiBold));
    painter.setPen(Theme::white());
    painter.drawText(button, Qt::AlignCenter, QStringLiteral("Alléger maintenant"));
    painter.restore();
}
