/*
 * Paints one finding as a row: symbol at the left, verdict chip at the right, title over detail in
 * the space between. The finding is fixed at construction, so the accessible name is built once
 * and painting reads the same data each time. Both ends take their colours from colors(). The chip
 * is measured first, because its width decides how much room the text has.
 */
#include "Views/Onboarding/FindingRow.h"

#include "Design/ContinuousShape.h"
#include "Design/FittedText.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// A 38 high content with 8 above and below, 54 in all; sizeHint() passes it on, and the fixed
// vertical policy makes it the row's height.
constexpr double rowHeight = 8 + 38 + 8;
constexpr double chipHeight = 26;

// Shared by chipRect() and paintEvent(): measuring in one font and drawing in another would make
// the text miss its capsule.
QFont chipFont()
{
    return Theme::sans(12, QFont::DemiBold);
}

} // namespace

// The tone is tested before the id, so a disk finding that is not a warning is green like the
// others.
FindingRow::Colors FindingRow::colors(const OnboardingModel::Finding& finding)
{
    if (finding.tone == Tone::warn)
        return finding.id == QLatin1String("disk") ? Colors{Theme::violetSoft, Theme::violetInk}
                                                   : Colors{Theme::warnSoft, Theme::warnInk};
    return {Theme::okSoft, Theme::okInk};
}

FindingRow::FindingRow(OnboardingModel::Finding finding, QWidget* parent)
    : QWidget(parent)
    , m_finding(std::move(finding))
{
    setAccessibleName(m_finding.title + QStringLiteral(", ") + m_finding.detail + QStringLiteral(", ") + m_finding.chip);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize FindingRow::sizeHint() const
{
    return {468, int(rowHeight)};
}

QRectF FindingRow::iconRect() const
{
    return {0, (height() - 32) / 2.0, 32, 32};
}

QRectF FindingRow::chipRect() const
{
    // The 20 is split by the centred text into 10 on each side. The chip is anchored to the right
    // edge, so a longer verdict grows leftwards into the text's room.
    const double w = QFontMetricsF(chipFont()).horizontalAdvance(m_finding.chip) + 20;
    return {width() - w, (height() - chipHeight) / 2, w, chipHeight};
}

void FindingRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(m_finding);
    const QRectF icon = iconRect();
    painter.fillPath(ContinuousShape::roundedRect(icon, 10), c.background);
    Symbols::paint(painter, icon, m_finding.symbol, 14, c.ink, QFont::Medium);

    const QRectF chip = chipRect();
    painter.fillPath(ContinuousShape::capsule(chip), c.background);
    painter.setFont(chipFont());
    painter.setPen(c.ink);
    painter.drawText(chip, Qt::AlignCenter, m_finding.chip);

    const double left = icon.right() + 12;
    // Keeps 8 free before the chip. In a row 468 wide with a chip of 80, the chip starts at 388
    // and the text, starting at 44, gets 336.
    const double textWidth = chip.left() - 8 - left;
    const QFont titleFont = Theme::numberFont(14.5, QFont::DemiBold);
    const double titleHeight = 19;
    const double detailHeight = 17;
    // At the usual height of 54 this is (54 - 19 - 17) / 2 = 9, which centres title and detail as
    // one block.
    const double top = (height() - titleHeight - detailHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(Theme::ink);
    // drawText() does not shorten text by itself, so a title too long for its room is cut with an
    // ellipsis beforehand.
    painter.drawText(QRectF(left, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(m_finding.title, Qt::ElideRight, textWidth));
    FittedText::draw(painter, QRectF(left, top + titleHeight, textWidth, detailHeight), m_finding.detail,
                     Theme::numberFont(12.5), 0.85, Qt::AlignLeft, Theme::inkSecondary);
}
