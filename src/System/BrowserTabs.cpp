/*
 * Drives browsers by building AppleScript text, running it through Scripting and parsing what it
 * prints. A bundle id is first looked up in the supported() table, which gives the dialect; an
 * unknown id ends the call before a script is run. The listing script writes one line per tab,
 * which parseListing() and parseLine() turn back into Tab values, so the separators and field
 * order must change on both sides together. The closing script picks tabs by URL rather than by
 * position, so a listing that has grown old does not make it close whichever tab now sits at an
 * old index.
 */
#include "System/BrowserTabs.h"

#include <limits>

namespace {

// The id goes in without escaping, so it must be one of the supported() keys, as list(), close()
// and openMemorySaver() make sure.
QString tellLine(const QString& bundleID)
{
    return QStringLiteral("tell application id \"") + bundleID + QStringLiteral("\"");
}

// Each pair is an indent in spaces and a line of text. No newline follows the last line, so a
// caller that joins two blocks must add one between them.
QString lines(std::initializer_list<std::pair<int, QString>> list)
{
    QStringList out;
    for (const auto& [spaces, text] : list)
        out.append(QString(spaces, u' ') + text);
    return out.join(u'\n');
}

} // namespace

QJsonObject BrowserTabs::Tab::toJson() const
{
    return {{QStringLiteral("window"), window},
            {QStringLiteral("index"), index},
            {QStringLiteral("active"), active},
            {QStringLiteral("url"), url},
            {QStringLiteral("title"), title}};
}

std::optional<BrowserTabs::Tab> BrowserTabs::Tab::fromJson(const QJsonObject& o)
{
    const auto window = o.value(QStringLiteral("window"));
    const auto index = o.value(QStringLiteral("index"));
    const auto active = o.value(QStringLiteral("active"));
    const auto url = o.value(QStringLiteral("url"));
    const auto title = o.value(QStringLiteral("title"));
    // A missing key reads as undefined and fails its check, so a partial object gives no tab at
    // all. Whole numbers also answer isDouble.
    if (!window.isDouble() || !index.isDouble() || !active.isBool() || !url.isString() || !title.isString())
        return std::nullopt;
    return Tab{window.toInteger(), index.toInteger(), active.toBool(), url.toString(), title.toString()};
}

BrowserTabs::BrowserTabs(Scripting& scripting)
    : m_scripting(scripting)
{
}

const QHash<QString, BrowserTabs::Kind>& BrowserTabs::supported()
{
    static const QHash<QString, Kind> table = {
        {QStringLiteral("com.google.Chrome"), Kind::chromium},
        {QStringLiteral("com.brave.Browser"), Kind::chromium},
        {QStringLiteral("com.microsoft.edgemac"), Kind::chromium},
        {QStringLiteral("com.apple.Safari"), Kind::safari},
    };
    return table;
}

BrowserTabs::Permission BrowserTabs::permission(const QString& bundleID, bool ask)
{
    return m_scripting.permission(bundleID, ask);
}

QString BrowserTabs::listingScript(const QString& bundleID, Kind kind)
{
    // The separators are made from character codes, tab and line feed, before the tell block,
    // because inside it the word tab means the browser's own tab class. Starting out as text makes
    // each later & append text, booleans included, which arrive as "true" or "false".
    const QString head = lines({{0, QStringLiteral("set T to character id 9")},
                                {0, QStringLiteral("set L to character id 10")},
                                {0, QStringLiteral("set out to \"\"")},
                                {0, tellLine(bundleID)}});
    if (kind == Kind::safari) {
        // The current tab is read before wi is raised: a window that has none raises an error, is
        // skipped by the try and takes no number. Window numbers therefore count only the windows
        // that hold tabs.
        return head + u'\n'
            + lines({{4, QStringLiteral("set wi to 0")},
                     {4, QStringLiteral("repeat with w in windows")},
                     {8, QStringLiteral("try")},
                     {12, QStringLiteral("set ci to index of current tab of w")},
                     {12, QStringLiteral("set wi to wi + 1")},
                     {12, QStringLiteral("set ti to 0")},
                     {12, QStringLiteral("repeat with t in tabs of w")},
                     {16, QStringLiteral("set ti to ti + 1")},
                     {16, QStringLiteral("set out to out & wi & T & ti & T & (ti = ci) & T & (URL of t as text) & T & (name of t as text) & L")},
                     {12, QStringLiteral("end repeat")},
                     {8, QStringLiteral("end try")},
                     {4, QStringLiteral("end repeat")},
                     {0, QStringLiteral("end tell")},
                     {0, QStringLiteral("return out")}});
    }
    // Here the active tab comes from a property of the window, and each window is numbered as it
    // is met.
    return head + u'\n'
        + lines({{4, QStringLiteral("set wi to 0")},
                 {4, QStringLiteral("repeat with w in windows")},
                 {8, QStringLiteral("set wi to wi + 1")},
                 {8, QStringLiteral("set ai to active tab index of w")},
                 {8, QStringLiteral("set ti to 0")},
                 {8, QStringLiteral("repeat with t in tabs of w")},
                 {12, QStringLiteral("set ti to ti + 1")},
                 {12, QStringLiteral("set out to out & wi & T & ti & T & (ti = ai) & T & (URL of t as text) & T & (title of t as text) & L")},
                 {8, QStringLiteral("end repeat")},
                 {4, QStringLiteral("end repeat")},
                 {0, QStringLiteral("end tell")},
                 {0, QStringLiteral("return out")}});
}

QString BrowserTabs::targetList(const QStringList& urls)
{
    QStringList items;
    for (QString url : urls) {
        // Backslashes are doubled before quotes are escaped. In the other order the backslash
        // added for a quote would itself be doubled, and the quote would end the AppleScript
        // string early.
        url.replace(u'\\', QStringLiteral("\\\\"));
        url.replace(u'"', QStringLiteral("\\\""));
        items.append(u'"' + url + u'"');
    }
    return u'{' + items.join(QStringLiteral(", ")) + u'}';
}

QString BrowserTabs::closingScript(const QString& bundleID, Kind kind, const QStringList& urls)
{
    const QString front = kind == Kind::chromium ? QStringLiteral("active tab index of w")
                                                 : QStringLiteral("index of current tab of w");
    // Tabs are visited from last to first because closing one shifts those after it. With four
    // tabs, the third active and the first and last targeted, it closes 4, skips 3, leaves 2,
    // closes 1 and returns 2. The active tab is never closed, even when its URL is a target, and
    // its index can be read once because a closed tab only moves positions already visited. An
    // error inside a window abandons the rest of that window but keeps the count so far.
    return lines({{0, QStringLiteral("set targets to ") + targetList(urls)},
                  {0, QStringLiteral("set closed to 0")},
                  {0, tellLine(bundleID)},
                  {4, QStringLiteral("repeat with w in windows")},
                  {8, QStringLiteral("try")},
                  {12, QStringLiteral("set ai to ") + front},
                  {12, QStringLiteral("repeat with ti from (count of tabs of w) to 1 by -1")},
                  {16, QStringLiteral("if ti is not ai then")},
                  {20, QStringLiteral("set u to (URL of tab ti of w) as text")},
                  {20, QStringLiteral("if targets contains u then")},
                  {24, QStringLiteral("close tab ti of w")},
                  {24, QStringLiteral("set closed to closed + 1")},
                  {20, QStringLiteral("end if")},
                  {16, QStringLiteral("end if")},
                  {12, QStringLiteral("end repeat")},
                  {8, QStringLiteral("end try")},
                  {4, QStringLiteral("end repeat")},
                  {0, QStringLiteral("end tell")},
                  {0, QStringLiteral("return closed")}});
}

QString BrowserTabs::memorySaverScript(const QString& bundleID)
{
    // The new tab is made in the front window, so a browser running without windows must be given
    // one first.
    return lines({{0, tellLine(bundleID)},
                  {4, QStringLiteral("activate")},
                  {4, QStringLiteral("if (count of windows) is 0 then make new window")},
                  {4, QStringLiteral("tell front window to make new tab with properties {URL:\"chrome://settings/performance\"}")},
                  {0, QStringLiteral("end tell")}});
}

std::optional<qint64> BrowserTabs::parseInteger(const QString& text)
{
    qsizetype digits = 0;
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        digits = 1;
    // Refuses an empty text and a lone sign.
    if (digits >= text.size())
        return std::nullopt;
    for (qsizetype i = digits; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // toLongLong takes no leading "+": read the digits and apply the sign.
    const qint64 value = text.mid(digits).toLongLong(&ok);
    // The digits of the lowest 64-bit value are one above the highest positive value, so they
    // overflow when read without their sign.
    if (!ok) {
        // The one value whose magnitude has no positive counterpart.
        if (text == QStringLiteral("-9223372036854775808"))
            return std::numeric_limits<qint64>::min();
        return std::nullopt;
    }
    return text.startsWith(u'-') ? -value : value;
}

std::optional<BrowserTabs::Tab> BrowserTabs::parseLine(const QString& line)
{
    QStringList fields;
    qsizetype from = 0;
    // Stops after four separators, so at most five fields come out. A line holding 1, 2, true, u,
    // a and b between tabs gives the title "a", a tab, then "b".
    while (fields.size() < 4) {
        const qsizetype tab = line.indexOf(u'\t', from);
        if (tab < 0)
            break;
        fields.append(line.mid(from, tab - from));
        from = tab + 1;
    }
    fields.append(line.mid(from)); // the last field keeps the rest, tabs included
    if (fields.size() < 4)
        return std::nullopt;
    const std::optional<qint64> window = parseInteger(fields[0]);
    const std::optional<qint64> index = parseInteger(fields[1]);
    if (!window || !index)
        return std::nullopt;
    Tab tab;
    tab.window = *window;
    tab.index = *index;
    tab.active = fields[2] == QStringLiteral("true");
    tab.url = fields[3];
    // With four fields there is no title, and the URL stands in for it.
    tab.title = fields.size() == 5 ? fields[4] : fields[3];
    return tab;
}

std::vector<BrowserTabs::Tab> BrowserTabs::parseListing(const QString& output)
{
    std::vector<Tab> tabs;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        // A line that does not parse is dropped alone, and the other tabs are kept.
        if (std::optional<Tab> tab = parseLine(line))
            tabs.push_back(std::move(*tab));
    }
    return tabs;
}

std::optional<std::vector<BrowserTabs::Tab>> BrowserTabs::list(const QString& bundleID)
{
    const auto kind = supported().constFind(bundleID);
    if (kind == supported().cend())
        return std::nullopt;
    const std::optional<QString> output = m_scripting.run(listingScript(bundleID, *kind));
    // No value means the script gave no output; an empty list means it ran and no line described a
    // tab.
    if (!output)
        return std::nullopt;
    return parseListing(*output);
}

std::optional<qint64> BrowserTabs::close(const QString& bundleID, const QStringList& urls)
{
    const auto kind = supported().constFind(bundleID);
    // An empty target list could match no tab, so no script is run for it.
    if (kind == supported().cend() || urls.isEmpty())
        return std::nullopt;
    const std::optional<QString> output = m_scripting.run(closingScript(bundleID, *kind, urls));
    if (!output)
        return std::nullopt;
    // parseInteger() refuses spaces and line breaks, hence the trim: "2" followed by a newline
    // gives 2. Zero means the script ran and closed nothing, while no value means the count is
    // unknown.
    return parseInteger(output->trimmed());
}

bool BrowserTabs::openMemorySaver(const QString& bundleID)
{
    const auto kind = supported().constFind(bundleID);
    if (kind == supported().cend() || *kind == Kind::safari)
        return false;
    return m_scripting.run(memorySaverScript(bundleID)).has_value();
}
