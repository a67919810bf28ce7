/*
 * Converts dates and identifiers to and from their stored JSON form, and cuts the text of a JSON
 * array into its elements without parsing them. The decoders answer nullopt for a value of the
 * wrong type or form, so a caller can tell a bad record from a real value.
 */
#include "Stores/StoredRecords.h"

#include <QTimeZone>

#include <cmath>

namespace {

// Milliseconds between 1970-01-01 and 2001-01-01, the records' reference date.
constexpr qint64 referenceMSecs = 978'307'200'000;

} // namespace

// Seconds since the reference date, with milliseconds as the fraction: one and a half seconds
// after it gives 1.5, and earlier dates are negative.
double StoredRecords::encodeDate(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

std::optional<QDateTime> StoredRecords::decodeDate(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // Beyond a few million years QDateTime has no room; no record holds such a date.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e14)
        return std::nullopt;
    // At the limit of 1e14 seconds this is about 1e17 milliseconds, well within qint64.
    const qint64 ms = std::llround(seconds * 1000.0) + referenceMSecs;
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

QString StoredRecords::encodeID(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> StoredRecords::decodeID(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // fromString() answers a null id on failure, so only the text distinguishes that from a
    // genuine null id.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

// Commas count only outside strings and nested values: [1,{"a":[2,3]},"x,y"] gives three elements.
// Text not starting with a bracket gives none.
std::vector<QByteArray> StoredRecords::topLevelElements(const QByteArray& data)
{
    std::vector<QByteArray> elements;
    qsizetype i = 0;
    const qsizetype size = data.size();
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < size && isSpace(data[i]))
        ++i;
    if (i == size || data[i] != '[')
        return elements;
    ++i;
    qsizetype start = i;
    int depth = 0;
    bool inString = false;
    for (; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character, a quote included, stays inside the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ',' || c == ']')) {
            const QByteArray element = data.mid(start, i - start).trimmed();
            // Skips the nothing between the brackets of an empty array.
            if (!element.isEmpty())
                elements.push_back(element);
            if (c == ']')
                return elements;
            start = i + 1;
        }
    }
    // A list cut off before its end: what came whole before the cut still reads.
    const QByteArray rest = data.mid(start).trimmed();
    if (!rest.isEmpty())
        elements.push_back(rest);
    return elements;
}
