/*
 * Turns numbers into display texts with their units. Percentages and sizes share decimal(), which
 * rounds, groups and places the comma once the unit and precision are chosen. Durations and ages
 * pass through wholeSeconds() and are cut to a single unit by integer division.
 */
#include "Core/Format.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace Format {
namespace {

const QChar groupSeparator(0x202F);

QString grouped(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    // The first group takes the digits left over: for 1234567 lead is 1, so separators go before
    // indexes 1 and 4.
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - lead) % 3 == 0)
            out += groupSeparator;
        out += digits[i];
    }
    return out;
}

// A whole number of seconds for the elapsed-time texts; what cannot be one counts as none elapsed.
int64_t wholeSeconds(double seconds, bool halvesAway)
{
    if (!std::isfinite(seconds))
        return 0;
    const double r = halvesAway ? std::round(seconds) : std::trunc(seconds);
    // Just under the int64_t maximum. Converting a double outside the type's range is undefined,
    // so larger magnitudes are clamped.
    constexpr double limit = 9.2e18;
    return r >= limit ? int64_t(limit) : r <= -limit ? -int64_t(limit) : int64_t(r);
}

QString withUnit(int64_t value, const char* unit)
{
    return QString::number(value) + nbsp + QLatin1String(unit);
}

} // namespace

QString decimal(double value, int digits)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const double scale = std::pow(10.0, digits);
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const double scaled = std::nearbyint(value * scale);
    // Tested after rounding, so -0.4 without decimals gives 0 and not -0.
    const bool negative = scaled < 0;
    // Padding to digits + 1 keeps a figure before the comma: 0.3 with one decimal becomes 3, then
    // 03, then 0,3.
    const QString all = QString::number(std::fabs(scaled), 'f', 0).rightJustified(digits + 1, QLatin1Char('0'));
    QString text = grouped(all.left(all.size() - digits));
    if (digits > 0)
        text += QLatin1Char(',') + all.right(digits);
    return negative ? QLatin1Char('-') + text : text;
}

QString percent(double value)
{
    // Rounds halves away from zero first, since decimal() alone would turn 2.5 into 2 instead of
    // 3.
    return decimal(std::round(value), 0) + nbsp + QLatin1Char('%');
}

QString memory(uint64_t bytes)
{
    // Memory is counted in powers of 1024, whereas disk() uses powers of 1000.
    const double g = double(bytes) / 1073741824.0;
    if (g >= 1)
        return decimal(g, 1) + nbsp + QStringLiteral("Go");
    return decimal(double(bytes) / 1048576.0, 0) + nbsp + QStringLiteral("Mo");
}

QString disk(int64_t bytes)
{
    const double g = double(bytes) / 1e9;
    if (g >= 10)
        return decimal(g, 0) + nbsp + QStringLiteral("Go");
    if (g >= 1)
        return decimal(g, 1) + nbsp + QStringLiteral("Go");
    return decimal(double(bytes) / 1e6, 0) + nbsp + QStringLiteral("Mo");
}

QString duration(double seconds)
{
    // Seconds are cut, not rounded: 119 s reads 1 min and 7199 s reads 1 h. Anything under a
    // minute, zero and negatives included, also reads 1 min.
    const int64_t m = wholeSeconds(seconds, false) / 60;
    if (m > 59)
        return withUnit(m / 60, "h");
    return withUnit(std::max<int64_t>(m, 1), "min");
}

QString ago(double seconds)
{
    // Rounded here, so 59.5 s becomes 60 and reads 1 min. A zero or negative age reads 1 s.
    const int64_t n = wholeSeconds(seconds, true);
    QString text = QStringLiteral("il y a ");
    if (n < 60)
        return text + withUnit(std::max<int64_t>(n, 1), "s");
    if (n <= 3599)
        return text + withUnit(n / 60, "min");
    return text + withUnit(n / 3600, "h");
}

QString minutes(int minutes)
{
    if (minutes > -60 && minutes < 60)
        return QString::number(minutes) + nbsp + QStringLiteral("min");
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + nbsp + QStringLiteral("h");
    return QString::number(hours) + nbsp + QStringLiteral("h") + nbsp + QString::asprintf("%02d", rest);
}

} // namespace Format
