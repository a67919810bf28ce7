#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names are bytes; the rest of the program carries them as text. A name that is UTF-8 is
// carried as its text. Each byte of one that is not (a name from an old Latin-1 disk, say) is carried
// as a lone low surrogate U+DC80–U+DCFF, which no UTF-8 name can produce, so `encode` gives back the
// very bytes `decode` was given and such a file can still be measured, deleted and put back.
namespace FileName {

[[nodiscard]] QString decode(QByteArrayView bytes);
[[nodiscard]] QByteArray encode(QStringView name);

// The name as a person can read it: bytes that are not text shown as U+FFFD.
[[nodiscard]] QString readable(QStringView name);

} // namespace FileName
