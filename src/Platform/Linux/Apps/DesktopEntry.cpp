/*
 * Reads desktop entry text into groups of raw values and interprets them when asked. parse leaves
 * escapes untouched, because list has to tell "\;" from a separating ';' before they are resolved.
 * The accessors go through raw, and value, localizedValue and list then unescape what they return.
 * execArguments is a separate step that splits a value already unescaped.
 */
#include "Platform/Linux/Apps/DesktopEntry.h"

#include "Platform/Linux/Common/RegularFile.h"

#include <QFile>

namespace {

// Entries are a few kilobytes; anything this large is not one.
constexpr qint64 maximumSize = 1 << 20;

// An unknown escape keeps its backslash, and so does a lone backslash at the end. "a\;b" becomes
// "a;b" in a list but stays unchanged as a plain string.
QString unescaped(QStringView raw, bool inList)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\' || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case 's': out.append(u' '); break;
        case 'n': out.append(u'\n'); break;
        case 't': out.append(u'\t'); break;
        case 'r': out.append(u'\r'); break;
        case '\\': out.append(u'\\'); break;
        case ';':
            if (inList) {
                out.append(u';');
                break;
            }
            [[fallthrough]];
        default:
            out.append(c);
            out.append(next);
        }
    }
    return out;
}

} // namespace

DesktopEntry DesktopEntry::parse(const QByteArray& text)
{
    DesktopEntry entry;
    // Points into the group hash, whose elements may move when a group is added; that is harmless
    // here because adding one replaces this pointer at once. While it is null, key lines are
    // skipped until the next usable header.
    Group* current = nullptr;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        // Trimming also takes off the '\r' of a CRLF line.
        const QByteArrayView line = QByteArrayView(text).sliced(at, end - at).trimmed();
        at = end + 1;
        if (line.isEmpty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                current = nullptr;
                continue;
            }
            const QString name = QString::fromUtf8(line.sliced(1, line.size() - 2));
            // A repeated group is invalid; its second copy is ignored rather than merged.
            current = entry.m_groups.contains(name) ? nullptr : &entry.m_groups[name];
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq <= 0)
            continue;
        const QString key = QString::fromUtf8(line.first(eq).trimmed());
        // The first of two equal keys wins, in line with repeated groups.
        if (!key.isEmpty() && !current->contains(key))
            current->insert(key, QString::fromUtf8(line.sliced(eq + 1).trimmed()));
    }
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path)
{
    const std::optional<QByteArray> text = RegularFile::read(path, maximumSize);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

// The pointer leads into this entry's own storage. Null means the key or group is absent, which
// differs from a key with an empty value.
const QString* DesktopEntry::raw(const QString& key, const QString& group) const
{
    const auto g = m_groups.constFind(group);
    if (g == m_groups.cend())
        return nullptr;
    const auto v = g->constFind(key);
    return v == g->cend() ? nullptr : &*v;
}

std::optional<QString> DesktopEntry::value(const QString& key, const QString& group) const
{
    const QString* v = raw(key, group);
    if (!v)
        return std::nullopt;
    return unescaped(*v, false);
}

std::optional<QString> DesktopEntry::localizedValue(const QString& key, const QString& locale,
                                                    const QString& group) const
{
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding plays no part in the match.
    QString lang = locale;
    QString modifier;
    // The modifier is cut first because it follows the encoding; cutting at the dot first would
    // lose it. "fr_FR.UTF-8@euro" gives "euro", then "fr_FR", then "FR" and "fr".
    if (const qsizetype at = lang.indexOf(u'@'); at >= 0) {
        modifier = lang.sliced(at + 1);
        lang.truncate(at);
    }
    if (const qsizetype dot = lang.indexOf(u'.'); dot >= 0)
        lang.truncate(dot);
    QString country;
    if (const qsizetype us = lang.indexOf(u'_'); us >= 0) {
        country = lang.sliced(us + 1);
        lang.truncate(us);
    }
    QStringList tried;
    if (!country.isEmpty() && !modifier.isEmpty())
        tried << lang + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        tried << lang + u'_' + country;
    if (!modifier.isEmpty())
        tried << lang + u'@' + modifier;
    if (!lang.isEmpty())
        tried << lang;
    for (const QString& l : tried) {
        if (std::optional<QString> v = value(key + u'[' + l + u']', group))
            return v;
    }
    return value(key, group);
}

bool DesktopEntry::boolean(const QString& key, const QString& group) const
{
    const QString* v = raw(key, group);
    return v && *v == QLatin1String("true");
}

QStringList DesktopEntry::list(const QString& key, const QString& group) const
{
    QStringList items;
    const QString* v = raw(key, group);
    if (!v)
        return items;
    qsizetype start = 0;
    // Runs one step past the end, so the end of the value closes the last item just as a ';' does.
    for (qsizetype i = 0; i <= v->size(); ++i) {
        if (i + 1 < v->size() && v->at(i) == u'\\') {
            ++i; // an escaped character, ';' included, stays inside the item
            continue;
        }
        if (i == v->size() || v->at(i) == u';') {
            const QStringView item = QStringView(*v).sliced(start, std::min(i, v->size()) - start);
            // An empty item counts when a ';' closes it, but not at the end of the value: "a;;b;"
            // gives "a", "" and "b", and an empty value gives no items.
            if (!item.isEmpty() || i < v->size())
                items.append(unescaped(item, true));
            start = i + 1;
        }
    }
    return items;
}

QStringList DesktopEntry::execArguments(const QString& exec)
{
    QStringList args;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                // A closing quote does not end the word, so a"b c"d is the single word ab cd.
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
                word.append(exec[++i]);
            } else {
                word.append(c);
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord)
                args.append(std::exchange(word, QString()));
            inWord = false;
        } else if (c == u'"') {
            quoted = true;
            // Set even before any character arrives, so that "" yields an empty argument instead
            // of vanishing.
            inWord = true;
        } else {
            // Outside quotes a backslash is an ordinary character and is kept.
            word.append(c);
            inWord = true;
        }
    }
    // The last word has no blank after it to close it. A quote left open ends here too, with the
    // rest of the text as its word.
    if (inWord)
        args.append(word);
    return args;
}
