/*
 * Converts file names between raw bytes and text without losing bytes that are not UTF-8. decode
 * walks the bytes with sequenceAt and turns each one outside a well-formed sequence into a lone
 * low surrogate; encode reverses that, and readable masks the same surrogates for display. A
 * change to the mapping must reach all three.
 */
#include "Platform/Linux/Common/FileName.h"

namespace {

constexpr char16_t escapeBase = 0xDC00;

bool escaped(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

// The length of the well-formed UTF-8 sequence at `at` (no overlong forms, no surrogates, nothing
// past U+10FFFF); 0 when there is none.
qsizetype sequenceAt(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&bytes](qsizetype i) { return uchar(bytes[i]); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
        // surrogate.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below, which would run past the end of a cut-off sequence.
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

} // namespace

namespace FileName {

QString decode(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length == 0) {
            // Byte 0xE9 becomes U+DCE9. Only this byte is consumed, so a valid sequence right
            // behind it is still found.
            name.append(QChar(char16_t(escapeBase + uchar(bytes[at]))));
            ++at;
            continue;
        }
        name.append(QString::fromUtf8(bytes.sliced(at, length)));
        at += length;
    }
    return name;
}

QByteArray encode(QStringView name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A low surrogate right after a high one is half of a real character, not an escaped byte.
        if (!escaped(name[i]) || (i > 0 && name[i - 1].isHighSurrogate()))
            continue;
        // The text since the last escape goes out as UTF-8 first, then the escape as its single
        // byte: U+DCE9 gives 0xE9.
        bytes.append(name.sliced(runStart, i - runStart).toUtf8());
        bytes.append(char(name[i].unicode() - escapeBase));
        runStart = i + 1;
    }
    // The tail after the last escape, or the whole name when there was none.
    bytes.append(name.sliced(runStart).toUtf8());
    return bytes;
}

QString readable(QStringView name)
{
    QString shown = name.toString();
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (escaped(shown[i]) && !(i > 0 && shown[i - 1].isHighSurrogate()))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

} // namespace FileName
