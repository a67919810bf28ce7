#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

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

} // namespace StoredRecords
