/*
 * Turns journal entries into compact JSON bytes and back. Writing builds the text from the inside
 * out: Writer makes bytes of single values, nests them into objects and arrays, and notes in one
 * flag that a number could not be written, which encode checks last. Reading climbs from small
 * typed readers, which give nothing on a wrong type, to entryOf, which decides what loses an entry
 * and what costs only its undo or tag. Key and case names are spelled out separately on the two
 * sides, so a change to one must be made in the other.
 */
#include "Stores/HistoryFile.h"

#include "Stores/StoredRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

// Saved like any other tag. The store also sets it when an undo is too large and no part of it can
// be kept.
const QString HistoryFile::unreadableUndoTag = QStringLiteral("Annulation impossible");

namespace {

using Entry = HistoryEntry;
using Undo = HistoryEntry::Undo;
using StartupItem = HistoryEntry::StartupItem;

// ---- Writing. Hand-made so the keys come out in the order the other versions write them.

class Writer {
public:
    // Turns false at the first number that is not finite and stays false. The bytes then hold a 0
    // in its place, so they must not be kept as a journal before this is checked.
    bool ok = true;

    QByteArray string(const QString& text) const
    {
        QByteArray out;
        const QByteArray utf8 = text.toUtf8();
        out.reserve(utf8.size() + 2);
        out += '"';
        for (const char c : utf8) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    out += "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
                else
                    out += c;
            }
        }
        out += '"';
        return out;
    }

    // JSON has no text for infinity or NaN, so such a value clears the flag and a placeholder
    // keeps the rest well formed.
    QByteArray number(double value)
    {
        if (!std::isfinite(value)) {
            ok = false;
            return "0";
        }
        // The shortest digits that read back as the same double, so dates and brightness survive
        // repeated loads and saves without drifting.
        return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    }

    static QByteArray integer(qint64 value) { return QByteArray::number(value); }
    static QByteArray boolean(bool value) { return value ? "true" : "false"; }

    using Fields = std::vector<std::pair<const char*, QByteArray>>;

    // Fields come out in the order given, which a QJsonObject would not keep. Keys are escaped
    // here, but the values must already be finished JSON.
    QByteArray object(const Fields& fields) const
    {
        QByteArray out = "{";
        for (const auto& [key, value] : fields) {
            // Anything beyond the opening brace means a field came before, so a comma is due.
            if (out.size() > 1)
                out += ',';
            out += string(QLatin1String(key)) + ':' + value;
        }
        return out + '}';
    }

    // The callback must return finished JSON and never empty bytes: the comma test looks at the
    // length, so an empty first item would lose its separator. An empty list gives [].
    template <typename List, typename Each>
    QByteArray array(const List& list, Each each)
    {
        QByteArray out = "[";
        for (const auto& item : list) {
            if (out.size() > 1)
                out += ',';
            out += each(item);
        }
        return out + ']';
    }

    QByteArray strings(const QStringList& list)
    {
        return array(list, [this](const QString& s) { return string(s); });
    }

    // A value with cases: {"case":{payload}}.
    QByteArray oneCase(const char* name, const Fields& payload) const
    {
        return object({{name, object(payload)}});
    }

    // Labels a and b give {"agents":{"_0":["a","b"]}}. The last branch takes whatever case is
    // left, so a case added to the variant needs its own branch before it or it would be written
    // as "sorvel".
    QByteArray startupItem(const StartupItem& item)
    {
        return std::visit(
            [this](const auto& c) -> QByteArray {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, StartupItem::Agents>)
                    return oneCase("agents", {{"_0", strings(c.labels)}});
                else if constexpr (std::is_same_v<C, StartupItem::LoginItem>)
                    return oneCase("loginItem", {{"_0", object({{"name", string(c.info.name)},
                                                                {"path", string(c.info.path)},
                                                                {"hidden", boolean(c.info.hidden)}})}});
                else
                    return oneCase("sorvel", {});
            },
            item.value);
    }

    // Each branch must write the shape undoOf expects for the same case name. Payloads with a
    // single unnamed value put it under "_0"; the others use named keys.
    QByteArray undo(const Undo& undo)
    {
        return std::visit(
            [this](const auto& c) -> QByteArray {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, Undo::ReopenApp>) {
                    return oneCase("reopenApp", {{"path", string(c.path)}});
                } else if constexpr (std::is_same_v<C, Undo::RestoreFiles>) {
                    return oneCase("restoreFiles", {{"_0", array(c.moves, [this](const Entry::FileMove& m) {
                                                         return object({{"original", string(m.original)},
                                                                        {"trashed", string(m.trashed)}});
                                                     })}});
                } else if constexpr (std::is_same_v<C, Undo::ReenableStartup>) {
                    return oneCase("reenableStartup", {{"_0", array(c.items, [this](const StartupItem& i) {
                                                            return startupItem(i);
                                                        })}});
                } else if constexpr (std::is_same_v<C, Undo::ResumeTask>) {
                    return oneCase("resumeTask", {{"name", string(c.name)}});
                } else if constexpr (std::is_same_v<C, Undo::RestoreBrightness>) {
                    return oneCase("restoreBrightness", {{"_0", number(c.brightness)}});
                } else if constexpr (std::is_same_v<C, Undo::DisableLowPowerMode>) {
                    // The empty payload is still written, as {"disableLowPowerMode":{}}, because
                    // caseOf refuses a case whose value is not an object.
                    return oneCase("disableLowPowerMode", {});
                } else if constexpr (std::is_same_v<C, Undo::ReopenTabs>) {
                    return oneCase("reopenTabs", {{"bundleID", string(c.bundleID)}, {"urls", strings(c.urls)}});
                } else {
                    Fields payload{{"pid", integer(c.pid)}};
                    // Without a bundle the key is left out rather than written as null; the reader
                    // accepts both.
                    if (c.bundleID)
                        payload.emplace_back("bundleID", string(*c.bundleID));
                    return oneCase("restoreSpeed", payload);
                }
            },
            undo.value);
    }

    QByteArray entry(const Entry& e)
    {
        Fields fields;
        // Eleven is the count with both optional fields, undo and tag, present.
        fields.reserve(11);
        fields.emplace_back("id", string(StoredRecords::encodeID(e.id)));
        fields.emplace_back("date", number(StoredRecords::encodeDate(e.date)));
        fields.emplace_back("kind", string(HistoryEntry::kindText(e.kind)));
        fields.emplace_back("title", string(e.title));
        fields.emplace_back("detail", string(e.detail));
        if (e.undo)
            fields.emplace_back("undo", undo(*e.undo));
        fields.emplace_back("undone", boolean(e.undone));
        if (e.tag)
            fields.emplace_back("tag", string(*e.tag));
        fields.emplace_back("memoryFreed", integer(e.memoryFreed));
        fields.emplace_back("diskFreed", integer(e.diskFreed));
        fields.emplace_back("startupRemoved", integer(e.startupRemoved));
        return object(fields);
    }
};

// ---- Reading. Keys are looked up by name, in any order; unknown keys are ignored.

std::optional<QString> stringOf(const QJsonValue& v)
{
    // The type is tested first because toString would turn a wrong type into an empty text, which
    // could not be told from a real one.
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// Only JSON true and false pass; 0, 1 or "true" are refused rather than read as false.
std::optional<bool> boolOf(const QJsonValue& v)
{
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<double> doubleOf(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

// A JSON integer (or a number with no fraction) that fits the range.
template <typename Int>
std::optional<Int> integerOf(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    // The smallest 64-bit value serves as the mark for "not an integer", so that one value is
    // itself refused. 12.0 reads as 12, while 12.5 gives the mark.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 value = v.toInteger(none);
    if (value == none)
        return std::nullopt;
    // Checked before the cast, which would otherwise change the value: 2147483648 is refused for a
    // 32-bit field instead of turning negative.
    if (value < qint64(std::numeric_limits<Int>::min()) || value > qint64(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(value);
}

// One element that is not a text refuses the whole list, so a shortened list never passes for the
// full one. An empty array is a valid empty list.
std::optional<QStringList> stringsOf(const QJsonValue& v)
{
    if (!v.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : v.toArray()) {
        auto s = stringOf(item);
        if (!s)
            return std::nullopt;
        list.append(*s);
    }
    return list;
}

// {"case":{payload}}: the case name and its payload, or nothing when the shape is wrong.
std::optional<std::pair<QString, QJsonObject>> caseOf(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject object = v.toObject();
    // The size is tested first, since begin() of an empty object must not be read. Two keys would
    // leave the case undecided, so they are refused too.
    if (object.size() != 1 || !object.begin().value().isObject())
        return std::nullopt;
    return std::pair{object.begin().key(), object.begin().value().toObject()};
}

// An unknown case name and a known one with a bad payload both fall through to the final empty
// result.
std::optional<StartupItem> startupItemOf(const QJsonValue& v)
{
    const auto c = caseOf(v);
    if (!c)
        return std::nullopt;
    const auto& [name, payload] = *c;
    if (name == QLatin1String("agents")) {
        auto labels = stringsOf(payload.value(QLatin1String("_0")));
        if (labels)
            return StartupItem{StartupItem::Agents{*labels}};
    } else if (name == QLatin1String("loginItem")) {
        auto info = LoginItemInfo::fromJson(payload.value(QLatin1String("_0")));
        if (info)
            return StartupItem{StartupItem::LoginItem{*info}};
    } else if (name == QLatin1String("sorvel")) {
        return StartupItem{StartupItem::Sorvel{}};
    }
    return std::nullopt;
}

std::optional<Undo> undoOf(const QJsonValue& v)
{
    const auto c = caseOf(v);
    if (!c)
        return std::nullopt;
    const auto& [name, payload] = *c;
    // A missing key yields an undefined value, which the typed readers refuse, so no separate test
    // for presence is needed.
    const auto field = [&payload](const char* key) { return payload.value(QLatin1String(key)); };

    if (name == QLatin1String("reopenApp")) {
        if (auto path = stringOf(field("path")))
            return Undo{Undo::ReopenApp{*path}};
    } else if (name == QLatin1String("restoreFiles")) {
        // toArray gives an empty array for any other type; without this test a damaged value would
        // read as a valid undo with nothing to restore.
        if (!field("_0").isArray())
            return std::nullopt;
        Undo::RestoreFiles files;
        for (const QJsonValue& item : field("_0").toArray()) {
            if (!item.isObject())
                return std::nullopt;
            auto original = stringOf(item.toObject().value(QLatin1String("original")));
            auto trashed = stringOf(item.toObject().value(QLatin1String("trashed")));
            // One unreadable move refuses the whole undo, so the moves already read are not
            // offered as if they were all of them.
            if (!original || !trashed)
                return std::nullopt;
            files.moves.push_back({*original, *trashed});
        }
        return Undo{std::move(files)};
    } else if (name == QLatin1String("reenableStartup")) {
        if (!field("_0").isArray())
            return std::nullopt;
        Undo::ReenableStartup startup;
        for (const QJsonValue& item : field("_0").toArray()) {
            auto decoded = startupItemOf(item);
            // As with file moves, a single unreadable item refuses the undo instead of shortening
            // it.
            if (!decoded)
                return std::nullopt;
            startup.items.push_back(std::move(*decoded));
        }
        return Undo{std::move(startup)};
    } else if (name == QLatin1String("resumeTask")) {
        if (auto task = stringOf(field("name")))
            return Undo{Undo::ResumeTask{*task}};
    } else if (name == QLatin1String("restoreBrightness")) {
        if (auto brightness = doubleOf(field("_0")))
            return Undo{Undo::RestoreBrightness{*brightness}};
    } else if (name == QLatin1String("disableLowPowerMode")) {
        return Undo{Undo::DisableLowPowerMode{}};
    } else if (name == QLatin1String("reopenTabs")) {
        auto bundleID = stringOf(field("bundleID"));
        auto urls = stringsOf(field("urls"));
        if (bundleID && urls)
            return Undo{Undo::ReopenTabs{*bundleID, *urls}};
    } else if (name == QLatin1String("restoreSpeed")) {
        auto pid = integerOf<int32_t>(field("pid"));
        const QJsonValue bundle = field("bundleID");
        // The bundle may be missing or null, but a value of another type makes the undo unreadable
        // rather than being dropped unnoticed.
        if (!pid || !(bundle.isUndefined() || bundle.isNull() || bundle.isString()))
            return std::nullopt;
        Undo::RestoreSpeed speed{*pid, std::nullopt};
        if (bundle.isString())
            speed.bundleID = bundle.toString();
        return Undo{std::move(speed)};
    }
    return std::nullopt;
}

// An explicit null counts the same as a missing key, so neither marks the file as damaged.
bool absent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

// The entry, or nothing when it cannot be read; `intact` turns false when a part of it was left behind.
std::optional<Entry> entryOf(const QJsonValue& v, bool& intact)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const auto field = [&o](const char* key) { return o.value(QLatin1String(key)); };

    // All required fields are read before any is judged. One that is missing, of the wrong type or
    // out of range loses the entry, as does a kind whose text has no match.
    auto id = StoredRecords::decodeID(field("id"));
    auto date = StoredRecords::decodeDate(field("date"));
    auto kindText = stringOf(field("kind"));
    auto kind = kindText ? HistoryEntry::kindFromText(*kindText) : std::nullopt;
    auto title = stringOf(field("title"));
    auto detail = stringOf(field("detail"));
    auto undone = boolOf(field("undone"));
    auto memory = integerOf<int64_t>(field("memoryFreed"));
    auto disk = integerOf<int64_t>(field("diskFreed"));
    auto startup = integerOf<int>(field("startupRemoved"));
    if (!id || !date || !kind || !title || !detail || !undone || !memory || !disk || !startup)
        return std::nullopt;

    Entry entry;
    // A new Entry starts with a random id, so this one must replace it, or the entry would get
    // another identity at each load.
    entry.id = *id;
    entry.date = *date;
    entry.kind = *kind;
    entry.title = *title;
    entry.detail = *detail;
    entry.undone = *undone;
    entry.memoryFreed = *memory;
    entry.diskFreed = *disk;
    entry.startupRemoved = *startup;

    // The tag is read before the undo, because the undo branch adds its closing note only when the
    // file gave no tag.
    const QJsonValue tag = field("tag");
    if (tag.isString())
        entry.tag = tag.toString();
    else if (!absent(tag))
        intact = false;

    const QJsonValue undo = field("undo");
    if (!absent(undo)) {
        entry.undo = undoOf(undo);
        if (!entry.undo) {
            // An entry already undone needs no note, and an existing tag is kept, but in both
            // cases the file still counts as not intact.
            intact = false;
            // This version cannot reverse it; the entry says so rather than just losing its button.
            if (!entry.undone && !entry.tag)
                entry.tag = HistoryFile::unreadableUndoTag;
        }
    }
    return entry;
}

} // namespace

// All or nothing: one number that is not finite in any entry gives no bytes at all. An empty
// journal encodes as [].
std::optional<QByteArray> HistoryFile::encode(const std::vector<HistoryEntry>& entries)
{
    Writer writer;
    QByteArray out = writer.array(entries, [&writer](const Entry& e) { return writer.entry(e); });
    // The flag is final only once the whole array is built, so it cannot be tested earlier.
    if (!writer.ok)
        return std::nullopt;
    return out;
}

// Encodes the entry in full and counts the bytes, so the cost grows with its undo. The flag is not
// looked at: a brightness that is not finite simply counts as the one byte of its placeholder.
qint64 HistoryFile::encodedSize(const HistoryEntry& entry)
{
    Writer writer;
    return writer.entry(entry).size();
}

// The keys must stay the same as in the restoreFiles branch of the writer, or the store's size
// limit would no longer match what is written.
qint64 HistoryFile::encodedSize(const HistoryEntry::FileMove& move)
{
    Writer writer;
    return writer.object({{"original", writer.string(move.original)}, {"trashed", writer.string(move.trashed)}}).size();
}

// Counts UTF-8 bytes with quotes and escapes, not characters: a lone é takes 4 bytes, and so does
// a lone line feed.
qint64 HistoryFile::encodedSize(const QString& text)
{
    return Writer().string(text).size();
}

HistoryFile::Decoded HistoryFile::decode(const QByteArray& data)
{
    Decoded decoded;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Valid JSON that is not a list takes the slower path below as well, and so does empty data;
    // both end up not intact.
    if (error.error == QJsonParseError::NoError && document.isArray()) {
        const QJsonArray list = document.array();
        decoded.entries.reserve(size_t(list.size()));
        for (const QJsonValue& item : list) {
            // The same flag is passed for each item and is only ever lowered, so one damaged undo
            // anywhere marks the whole file while its entry is still kept.
            if (auto entry = entryOf(item, decoded.intact))
                decoded.entries.push_back(std::move(*entry));
            else
                decoded.intact = false;
        }
        return decoded;
    }

    // One token the parser refuses (a number out of range, a cut-off end) must cost only its entry:
    // each element of the list is parsed on its own.
    decoded.intact = false;
    for (const QByteArray& element : StoredRecords::topLevelElements(data)) {
        // The brackets make a document of the single element, whatever its type, and keep a parse
        // error inside it.
        const QJsonDocument one = QJsonDocument::fromJson('[' + element + ']', &error);
        // Exactly one value must come out; an element that fails to parse, or holds none or
        // several, is skipped and the loop goes on.
        if (error.error != QJsonParseError::NoError || !one.isArray() || one.array().size() != 1)
            continue;
        // The result is already marked as not intact, so what entryOf reports here has nothing
        // left to change.
        bool ignored = true;
        if (auto entry = entryOf(one.array().first(), ignored))
            decoded.entries.push_back(std::move(*entry));
    }
    return decoded;
}
