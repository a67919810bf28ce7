/*
 * Turns a disk report into what a stage draws: ring arcs, chips and the two centre texts.
 * categories() filters and sorts the report, and freeable(), segments() and chips() build on it,
 * so arcs, sums and chips agree on which categories count. show() hands the results to the stage,
 * whose centre callback keeps its own copies of the texts. The other functions compute from their
 * arguments and keep no state.
 */
#include "Views/Disk/DiskOrbStage.h"

#include "Core/Format.h"
#include "Design/LogoMark.h"
#include "Views/Disk/DiskColor.h"

#include <QPainter>

#include <algorithm>

namespace {

// The least fraction of the ring a category arc gets, about 5 degrees of 360, so a tiny category
// can still be seen. segments() takes the added width back from the used arc.
constexpr double minimumShare = 0.014;

// The outlined form paints a full disc in the ring colour, then a disc inset by 1 on top, which
// leaves a ring 1 wide around the colour. The colour and flag are captured by value because the
// callback runs at paint time, after this function has returned.
FloatingChip::Leading dot(const QColor& color, bool outlined)
{
    return {QSizeF(12, 10), [color, outlined](QPainter& painter, const QRectF& frame) {
                const QRectF circle(frame.left(), frame.center().y() - 5, 10, 10);
                painter.save();
                painter.setPen(Qt::NoPen);
                if (outlined) {
                    painter.setBrush(DiskOrbStage::freeDotRing);
                    painter.drawEllipse(circle);
                    painter.setBrush(color);
                    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
                } else {
                    painter.setBrush(color);
                    painter.drawEllipse(circle);
                }
                painter.restore();
            }, {}};
}

// The dot takes the same diskColor() as the category's arc in segments(), which is what ties the
// chip to the ring.
DiskStage::Chip categoryChip(const CleanCategory& category, qreal rotation, QPointF spot, qreal maxRight)
{
    return {DiskOrbStage::shortName(category.id) + QStringLiteral(" · ") + Format::disk(category.totalSize()),
            FloatingChip::Size::medium, rotation, dot(diskColor(category.id), false), spot, maxRight};
}

} // namespace

namespace DiskOrbStage {

std::vector<CleanCategory> categories(const DiskReport& report)
{
    std::vector<CleanCategory> kept;
    for (const CleanCategory& category : report.categories)
        if (!category.accessDenied && category.totalSize() > 0)
            kept.push_back(category);
    // chips() relies on this order: it reads indexes 0, 1 and 2 as the three largest. Equal sizes
    // keep the report's order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CleanCategory& a, const CleanCategory& b) { return a.totalSize() > b.totalSize(); });
    return kept;
}

// A report with more space available than its total gives 0, not a negative size.
int64_t used(const DiskReport& report)
{
    return std::max<int64_t>(report.total - report.available, 0);
}

// The cap keeps used minus freeable from going negative, which segments() and chips() both rely
// on. With a total of 100, 40 available and categories of 50 and 30, the sum is 80 but the result
// is 60.
int64_t freeable(const DiskReport& report)
{
    int64_t sum = 0;
    for (const CleanCategory& category : categories(report))
        sum += category.totalSize();
    return std::min(used(report), sum);
}

// Widened arcs are paid for by the used arc, so the free part keeps its true share. With a total
// of 1000, 400 available and one category of 5, the share 0.005 is drawn as 0.014, and the used
// arc becomes 0.595 - 0.009 = 0.586; together they still make 0.6.
std::vector<OrbPainter::Segment> segments(const DiskReport& report)
{
    // A total of 0 or 1 divides by 1.0 instead, which rules out a division by zero.
    const double total = report.total >= 2 ? double(report.total) : 1.0;
    const std::vector<CleanCategory> shown = categories(report);
    double extra = 0;
    std::vector<OrbPainter::Segment> arcs;
    arcs.push_back({QStringLiteral("used"), 0, usedColor});
    for (const CleanCategory& category : shown) {
        const double share = double(category.totalSize()) / total;
        const double drawn = std::max(minimumShare, share);
        extra += drawn - share;
        arcs.push_back({CleanCategory::rawValue(category.id), drawn, diskColor(category.id)});
    }
    // Filled in last because it needs the sum of all the widening. It stops at 0, so when the used
    // space is too small to pay, the arcs can together exceed the used share.
    arcs.front().fraction = std::max(0.0, double(used(report) - freeable(report)) / total - extra);
    return arcs;
}

QString shortName(CleanCategory::ID id)
{
    switch (id) {
    case CleanCategory::ID::caches: return QStringLiteral("Temporaires");
    case CleanCategory::ID::trash: return QStringLiteral("Corbeille");
    case CleanCategory::ID::downloads: return QStringLiteral("Téléchargements");
    case CleanCategory::ID::largeFiles: return QStringLiteral("Gros fichiers");
    case CleanCategory::ID::mail: return QStringLiteral("Pièces jointes");
    case CleanCategory::ID::phoneBackups: return QStringLiteral("Sauvegardes");
    }
    return {};
}

std::vector<DiskStage::Chip> chips(const DiskReport& report)
{
    const std::vector<CleanCategory> shown = categories(report);
    const int64_t free = freeable(report);
    std::vector<DiskStage::Chip> placed;
    // Shows the used space without the freeable part, so this chip, the freeable one and the free
    // one add up to the total before rounding.
    placed.push_back({QStringLiteral("Utilisé · ") + Format::disk(used(report) - free), FloatingChip::Size::medium, -4,
                      dot(usedColor, false), QPointF(76, 28), 232});
    if (shown.size() >= 3)
        placed.push_back(categoryChip(shown[2], 3, QPointF(34, 94), 232));
    if (free >= 1)
        placed.push_back({QStringLiteral("Libérable · ") + Format::disk(free), FloatingChip::Size::large, -2, LogoMark::leading(16, 18, Theme::ink),
                          QPointF(62, 162), 236});
    if (!shown.empty())
        placed.push_back(categoryChip(shown[0], 4, QPointF(468, 28), 676));
    if (shown.size() >= 2)
        placed.push_back(categoryChip(shown[1], -3, QPointF(488, 94), 676));
    placed.push_back({QStringLiteral("Libre · ") + Format::disk(report.available), FloatingChip::Size::medium, 2,
                      dot(Theme::white(), true), QPointF(466, 162), 676});
    return placed;
}

std::pair<QString, QString> centreTexts(const DiskReport& report)
{
    return {Format::disk(report.available), QStringLiteral("libres sur ") + Format::disk(report.total)};
}

void show(DiskStage& stage, const DiskReport& report)
{
    stage.setOrb(0, segments(report));
    stage.setChips(chips(report));
    const auto [free, of] = centreTexts(report);
    stage.setAccessibleName(free + QLatin1Char(' ') + of);
    // The texts are captured by value: the stage calls this on later paints, when the locals are
    // gone.
    stage.setCentre([free, of](QPainter& painter, const QRectF& orb) {
        QFont figure = Theme::numberFont(38, QFont::DemiBold);
        figure.setLetterSpacing(QFont::AbsoluteSpacing, -1.7);
        const qreal room = orb.width() - 60;
        // Shrinks down to 70 % when the figure does not fit between the paddings.
        const qreal natural = QFontMetricsF(figure).horizontalAdvance(free);
        // For an orb 196 wide the room is 136: a natural width of 170 gives a factor of 0.8, while
        // 250 would give 0.544 and is held at 0.7.
        if (natural > room)
            figure.setPointSizeF(figure.pointSizeF() * std::max(0.7, room / natural));
        const QFont small = Theme::numberFont(12.5);
        // Measured after the shrink, so the two lines are centred as a block at their final
        // height.
        const qreal figureHeight = QFontMetricsF(figure).height();
        const qreal total = figureHeight + 4 + QFontMetricsF(small).height();
        const qreal top = orb.center().y() - total / 2;
        painter.setFont(figure);
        painter.setPen(Theme::ink);
        painter.drawText(QRectF(orb.left(), top, orb.width(), figureHeight), Qt::AlignCenter, free);
        painter.setFont(small);
        painter.setPen(Theme::inkSecondary);
        painter.drawText(QRectF(orb.left() - 20, top + figureHeight + 4, orb.width() + 40, total - figureHeight - 4),
                         Qt::AlignCenter, of);
    });
}

} // namespace DiskOrbStage
