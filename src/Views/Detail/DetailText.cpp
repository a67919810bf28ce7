/*
 * Turns raw readings into the short French texts of the solutions screens: a long duration, a
 * title split in two and the caption for a curve's time span. The functions share no state and can
 * be called in any order.
 */
#include "Views/Detail/DetailText.h"

#include "Core/Format.h"

#include <cmath>

namespace DetailText {

QString longDuration(double seconds)
{
    if (seconds < 172'800)
        return Format::duration(seconds);
    // From two days on the count is at least 2, so the plural fits: 200,000 s is 2.3 days and
    // gives 2.
    const auto days = qint64(std::trunc(seconds / 86'400));
    return QString::number(days) + Format::nbsp + QStringLiteral("jours");
}

std::pair<QString, QString> titleParts(const QString& title)
{
    qsizetype start = 0;
    qsizetype end = title.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(title[start]))
        ++start;
    while (end > start && blank(title[end - 1]))
        --end;
    const QString trimmed = title.mid(start, end - start);
    const qsizetype space = trimmed.lastIndexOf(QLatin1Char(' '));
    if (space < 0)
        return {QString(), trimmed};
    return {trimmed.left(space), trimmed.mid(space + 1)};
}

QString spanLabel(int points, const std::vector<SystemMonitor::HistoryPoint>& history)
{
    // Turning away short histories here keeps the index below in range.
    if (points < 2 || qsizetype(history.size()) < points)
        return QStringLiteral("dernières mesures");
    const QDateTime& last = history.back().date;
    const QDateTime& first = history[history.size() - size_t(points)].date;
    const double span = double(first.msecsTo(last)) / 1000.0;
    // 89 s stays in seconds; 90 s is 1.5 minutes and rounds to 2, so the minutes are plural too.
    if (span < 90) {
        const auto n = std::max<qint64>(2, qint64(std::round(span)));
        return QString::number(n) + QStringLiteral(" dernières secondes");
    }
    return QString::number(qint64(std::round(span / 60))) + QStringLiteral(" dernières minutes");
}

} // namespace DetailText
