#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// How the records kept between launches (the journal file, the notices in the user defaults) write
// dates and identifiers, so that every version of the app reads them alike: a date is a JSON number of
// seconds since 2001-01-01 00:00:00 UTC, an identifier the UUID's canonical text in upper case.
namespace StoredRecords {

[[nodiscard]] double encodeDate(const QDateTime& date);
// Nothing when the value is not a number or lies beyond any date a record could hold.
[[nodiscard]] std::optional<QDateTime> decodeDate(const QJsonValue& value);

[[nodiscard]] QString encodeID(const QUuid& id);
// Nothing when the value is not the 36-character text of a UUID.
[[nodiscard]] std::optional<QUuid> decodeID(const QJsonValue& value);

// The texts of the elements of a top-level JSON array, split at its commas outside strings and
// nesting, without judging them, so that a list the JSON parser refuses as a whole (one number out of
// range, a cut-off end) can still be read element by element. An unterminated last element is given
// as it stands. Empty when the data does not open a list.
[[nodiscard]] std::vector<QByteArray> topLevelElements(const QByteArray& data);

} // namespace StoredRecords
