/*
 * Finds the oldest system version the app accepts, compares the running one with it and words a
 * version in French. The bundle's text is split into numbers, which fill an
 * OperatingSystemVersion; missing text, or text without a number, gives the fallback instead. The
 * functions keep no state, so they can be called in any order.
 */
#include "System/SystemSupport.h"

#include "Platform/BundleInfo.h"

#include <QStringList>

#include <charconv>
#include <vector>

namespace {

// A decimal integer as a whole piece, with an optional sign; none for anything else, an
// out-of-range number included.
std::optional<int> integerPiece(const QString& piece)
{
    QByteArray text = piece.toUtf8();
    // std::from_chars takes a minus sign but not a plus, so a leading plus is removed first.
    if (text.startsWith('+'))
        text.remove(0, 1);
    int value = 0;
    const char* end = text.constData() + text.size();
    const auto [stop, error] = std::from_chars(text.constData(), end, value);
    // Parsing stops at the first character that does not fit, so "12b" is caught by stop falling
    // short of the end.
    if (text.isEmpty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Pieces between the dots that are not integers are skipped: "12.x.3" is 12.3.0.
std::vector<int> versionNumbers(const QString& text)
{
    std::vector<int> numbers;
    for (const QString& piece : text.split(u'.', Qt::SkipEmptyParts)) {
        if (const std::optional<int> number = integerPiece(piece))
            numbers.push_back(*number);
    }
    return numbers;
}

// Numbers that are absent leave the type's defaults: "14.2" sets major 14 and minor 2 only. Those
// after the third are ignored.
OperatingSystemVersion versionOf(const std::vector<int>& numbers)
{
    OperatingSystemVersion version;
    if (numbers.size() > 0)
        version.major = numbers[0];
    if (numbers.size() > 1)
        version.minor = numbers[1];
    if (numbers.size() > 2)
        version.patch = numbers[2];
    return version;
}

} // namespace

OperatingSystemVersion SystemSupport::minimum(const BundleInfo& bundle)
{
    const std::optional<QString> text = bundle.string(minimumKey);
    if (!text)
        return fallbackMinimum;
    const std::vector<int> numbers = versionNumbers(*text);
    // A text with no number at all is as unreadable as a missing one; taking it as 0.0.0 would let
    // every system through.
    if (numbers.empty())
        return fallbackMinimum;
    return versionOf(numbers);
}

OperatingSystemVersion SystemSupport::minimum()
{
    return minimum(BundleInfo::main());
}

// An unknown running version counts as supported, so failing to learn it does not shut the user
// out.
bool SystemSupport::isSupported(const std::optional<OperatingSystemVersion>& running,
                                const OperatingSystemVersion& minimum)
{
    return !running || *running >= minimum;
}

QString SystemSupport::describe(const OperatingSystemVersion& version, bool isShort)
{
    QString number = QString::number(version.major);
    // Releases under major 10 differ by their minor, so it is shown even in the short form: "la
    // version 10.15 (Catalina) du système". Version 14.2 is 14 when short and 14.2 otherwise, and
    // 14.0 is 14 in both.
    if (version.major == 10 || (!isShort && version.minor >= 1))
        number += u'.' + QString::number(version.minor);
    const std::optional<QString> name = releaseName(version);
    return QStringLiteral("la version ") + number + (name ? QStringLiteral(" (") + *name + u')' : QString())
        + QStringLiteral(" du système");
}

// A version not listed has no name, and describe then leaves out the parentheses.
std::optional<QString> SystemSupport::releaseName(const OperatingSystemVersion& v)
{
    switch (v.major) {
    case 10:
        switch (v.minor) {
        case 13: return QStringLiteral("High Sierra");
        case 14: return QStringLiteral("Mojave");
        case 15: return QStringLiteral("Catalina");
        default: return std::nullopt;
        }
    case 11: return QStringLiteral("Big Sur");
    case 12: return QStringLiteral("Monterey");
    case 13: return QStringLiteral("Ventura");
    case 14: return QStringLiteral("Sonoma");
    case 15: return QStringLiteral("Sequoia");
    case 26: return QStringLiteral("Tahoe");
    default: return std::nullopt;
    }
}
