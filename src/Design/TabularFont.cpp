/*
 * Edits a font file's bytes so that its tabular figures are on by default and its family has
 * another name. derive() works on a copy: it first retags the feature records in GSUB, then
 * rewrites strings in the name table, and gives the copy back only if both steps succeed. Every
 * edit replaces bytes by as many others, so the offsets read from the file hold throughout.
 */
#include "Design/TabularFont.h"

#include <optional>

namespace TabularFont {
namespace {

// Features the shaper applies without being asked; "rlig" first because nothing turns it off (Qt drops
// the optional ligatures when letter spacing is set).
const char* const defaultOnTags[] = {"rlig", "calt", "ccmp", "locl"};

// Big-endian access to the font, as OpenType stores its numbers. Reads past the end give nullopt
// or false rather than failing, so the parsers can follow offsets taken from the file. It refers
// to the caller's array, which must outlive it.
class Bytes {
public:
    explicit Bytes(QByteArray& data) : m_data(data) {}

    [[nodiscard]] bool has(qsizetype at, qsizetype count) const
    {
        // Subtracting from the size avoids the overflow that `at + count` could have; a count
        // larger than the data makes the right side negative and fails.
        return at >= 0 && count >= 0 && at <= m_data.size() - count;
    }
    [[nodiscard]] std::optional<quint16> u16(qsizetype at) const
    {
        if (!has(at, 2))
            return std::nullopt;
        // The casts to quint8 keep a byte of 0x80 or more from turning negative: 0x01 0x90 reads
        // as 400.
        return quint16((quint8(m_data[at]) << 8) | quint8(m_data[at + 1]));
    }
    [[nodiscard]] std::optional<quint32> u32(qsizetype at) const
    {
        const auto hi = u16(at), lo = u16(at + 2);
        if (!hi || !lo)
            return std::nullopt;
        return (quint32(*hi) << 16) | *lo;
    }
    [[nodiscard]] bool tagIs(qsizetype at, const char* tag) const
    {
        return has(at, 4) && m_data.mid(at, 4) == QByteArray(tag, 4);
    }
    // Checks no range: callers test it first and pass as many bytes as they replace.
    void write(qsizetype at, const QByteArray& bytes) { m_data.replace(at, bytes.size(), bytes); }

private:
    QByteArray& m_data;
};

struct Table {
    qsizetype offset = 0;
    qsizetype length = 0;
};

// Searches the table directory, whose 16-byte records start at byte 12: tag at 0, offset at 8,
// length at 12. A table that does not fit in the data counts as absent.
std::optional<Table> findTable(const Bytes& bytes, const char* tag)
{
    const auto count = bytes.u16(4);
    if (!count)
        return std::nullopt;
    for (int i = 0; i < *count; ++i) {
        const qsizetype record = 12 + 16 * i;
        if (!bytes.tagIs(record, tag))
            continue;
        const auto offset = bytes.u32(record + 8), length = bytes.u32(record + 12);
        if (!offset || !length || !bytes.has(*offset, *length))
            return std::nullopt;
        return Table{qsizetype(*offset), qsizetype(*length)};
    }
    return std::nullopt;
}

// Renames every "tnum" feature record of GSUB to a default-on tag the font does not use yet.
bool enableTabularFigures(Bytes& bytes)
{
    const auto gsub = findTable(bytes, "GSUB");
    if (!gsub)
        return false;
    const auto featureListOffset = bytes.u16(gsub->offset + 6);
    if (!featureListOffset)
        return false;
    const qsizetype list = gsub->offset + *featureListOffset;
    const auto count = bytes.u16(list);
    // A feature record is 6 bytes, a 4-byte tag and a 2-byte offset; checking the whole list once
    // covers each access through recordTag below.
    if (!count || !bytes.has(list + 2, qsizetype(*count) * 6))
        return false;
    auto recordTag = [&](int i) { return list + 2 + 6 * i; };
    auto used = [&](const char* tag) {
        for (int i = 0; i < *count; ++i)
            if (bytes.tagIs(recordTag(i), tag))
                return true;
        return false;
    };
    if (!used("tnum"))
        return false;
    const char* carrier = nullptr;
    // The tag must be unused, so that the renamed records do not mix with a feature the font
    // already has under it. Without "rlig" in the font, "rlig" is taken.
    for (const char* tag : defaultOnTags)
        if (!used(tag)) {
            carrier = tag;
            break;
        }
    if (!carrier)
        return false;
    // A font may list "tnum" several times, for different scripts or languages, and all of them
    // get the same tag.
    for (int i = 0; i < *count; ++i)
        if (bytes.tagIs(recordTag(i), "tnum"))
            bytes.write(recordTag(i), QByteArray(carrier, 4));
    return true;
}

// Platform 1 strings are read as one byte a character, the others as big-endian UTF-16: "In"
// becomes 49 6E or 00 49 00 6E.
QByteArray encoded(const QString& text, quint16 platform)
{
    if (platform == 1)
        return text.toLatin1();
    QByteArray utf16;
    for (QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return utf16;
}

// Replaces `from` by `to` in the family and full names of the name table.
bool renameFamily(Bytes& bytes, QByteArray& data, const QString& from, const QString& to)
{
    const auto name = findTable(bytes, "name");
    if (!name)
        return false;
    const auto count = bytes.u16(name->offset + 2), storage = bytes.u16(name->offset + 4);
    if (!count || !storage)
        return false;
    bool renamed = false;
    for (int i = 0; i < *count; ++i) {
        const qsizetype record = name->offset + 6 + 12 * i;
        const auto platform = bytes.u16(record), nameId = bytes.u16(record + 6);
        const auto length = bytes.u16(record + 8), offset = bytes.u16(record + 10);
        if (!platform || !nameId || !length || !offset)
            return false;
        // Family, full name, typographic family and WWS family; other names keep their text.
        if (*nameId != 1 && *nameId != 4 && *nameId != 16 && *nameId != 21)
            continue;
        const qsizetype start = name->offset + *storage + *offset;
        if (!bytes.has(start, *length))
            return false;
        const QByteArray old = encoded(from, *platform), fresh = encoded(to, *platform);
        QByteArray text = data.mid(start, *length);
        // Records may point at the same stored string: once the first has rewritten it, the next
        // no longer finds `from` and is passed over.
        if (!text.contains(old))
            continue;
        text.replace(old, fresh);
        bytes.write(start, text);
        renamed = true;
    }
    return renamed;
}

} // namespace

QByteArray derive(const QByteArray& font, const QString& from, const QString& to)
{
    // Equal lengths keep each stored string its size in both encodings, and an empty `from` would
    // match everywhere.
    if (from.size() != to.size() || from.isEmpty())
        return {};
    QByteArray copy = font;
    Bytes bytes(copy);
    // A failure in the second step drops the copy with the first edit in it; the caller's font is
    // untouched, as the copy detaches at its first write.
    if (!enableTabularFigures(bytes) || !renameFamily(bytes, copy, from, to))
        return {};
    return copy;
}

} // namespace TabularFont
