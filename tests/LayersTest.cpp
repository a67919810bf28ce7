// The program's folders are layers that include one way only: a folder reaches the ones below it,
// never one above, and within a folder a screen's children never include the screen.

#include "TestPaths.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

const QString sources = QStringLiteral(SORVEL_SOURCE_DIR "/src");

// What each top folder may include, besides itself. The composition root reaches everything.
const std::map<QString, QStringList>& allowed()
{
    static const std::map<QString, QStringList> table{
        {QStringLiteral("Core"), {}},
        {QStringLiteral("Platform"), {QStringLiteral("Core")}},
        {QStringLiteral("System"), {QStringLiteral("Core"), QStringLiteral("Platform")}},
        {QStringLiteral("Stores"), {QStringLiteral("Core"), QStringLiteral("Platform"), QStringLiteral("System")}},
        {QStringLiteral("Design"), {QStringLiteral("Core")}},
        {QStringLiteral("Views"),
         {QStringLiteral("Core"), QStringLiteral("System"), QStringLiteral("Stores"), QStringLiteral("Design"),
          QStringLiteral("Platform")}},
        {QStringLiteral("App"),
         {QStringLiteral("Core"), QStringLiteral("Platform"), QStringLiteral("System"), QStringLiteral("Stores"),
          QStringLiteral("Design"), QStringLiteral("Views")}},
    };
    return table;
}

// Screens read the time and the machine's version from the platform; everything else of it they
// reach through the stores.
const QStringList viewsPlatformHeaders{QStringLiteral("Platform/Clock.h"), QStringLiteral("Platform/Timers.h"),
                                       QStringLiteral("Platform/OperatingSystemVersion.h")};

struct Include {
    QString from; // relative to src, without the extension: "Views/Disk/DiskView"
    QString file; // the including file, relative to src
    QString to;   // as written: "Views/Disk/StepLine.h"
};

std::vector<Include> allIncludes()
{
    static const QRegularExpression line(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                         QRegularExpression::MultilineOption);
    std::vector<Include> found;
    QDirIterator it(sources, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QString relative = QDir(sources).relativeFilePath(path);
        const QString type = relative.left(relative.lastIndexOf(QLatin1Char('.')));
        auto match = line.globalMatch(text);
        while (match.hasNext())
            found.push_back({type, relative, match.next().captured(1)});
    }
    return found;
}

QString topFolder(const QString& path)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

TEST(LayersTest, EveryIncludeRunsDownTheLayers)
{
    const std::vector<Include> includes = allIncludes();
    ASSERT_FALSE(includes.empty()) << "no sources under " << sources.toStdString();
    for (const Include& include : includes) {
        const QString from = topFolder(include.from);
        const QString to = topFolder(include.to);
        if (from.isEmpty() || to.isEmpty() || from == to)
            continue;
        SCOPED_TRACE(include.file.toStdString() + " includes " + include.to.toStdString());
        const auto rule = allowed().find(from);
        ASSERT_NE(rule, allowed().end()) << "a folder without a place in the layers: " << from.toStdString();
        EXPECT_TRUE(rule->second.contains(to)) << from.toStdString() << " may not include " << to.toStdString();
        if (from == QStringLiteral("Views") && to == QStringLiteral("Platform")) {
            EXPECT_TRUE(viewsPlatformHeaders.contains(include.to)) << "a screen reaches the platform itself";
        }
    }
}

// The first loop a depth-first walk of a graph closes from each start, as "a -> b -> a".
QStringList loopsIn(const QHash<QString, QSet<QString>>& edges)
{
    QStringList loops;
    QHash<QString, int> state; // 1 on the path, 2 done
    QStringList path;
    std::function<void(const QString&)> visit = [&](const QString& node) {
        state[node] = 1;
        path.append(node);
        for (const QString& next : edges.value(node)) {
            if (state.value(next) == 1)
                loops.append(path.mid(path.indexOf(next)).join(QStringLiteral(" -> ")) + QStringLiteral(" -> ") + next);
            else if (state.value(next) == 0)
                visit(next);
        }
        path.removeLast();
        state[node] = 2;
    };
    QStringList starts = edges.keys();
    starts.sort();
    for (const QString& start : starts)
        if (state.value(start) == 0)
            visit(start);
    return loops;
}

// A type is its header and its source together: two types whose files include each other, either
// way round, can't be read, built or tested apart.
TEST(LayersTest, NoTwoTypesIncludeEachOther)
{
    QHash<QString, QSet<QString>> edges;
    for (const Include& include : allIncludes()) {
        const QString to = include.to.left(include.to.lastIndexOf(QLatin1Char('.')));
        if (to != include.from && !topFolder(to).isEmpty())
            edges[include.from].insert(to);
    }
    for (const QString& loop : loopsIn(edges))
        ADD_FAILURE() << "include loop between types: " << loop.toStdString();
}

// Within a layer, its folders (the screens, the platform's areas) include one way too, at every depth.
TEST(LayersTest, NoTwoFoldersIncludeEachOther)
{
    QHash<QString, QSet<QString>> edges;
    const auto folderOf = [](const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); };
    for (const Include& include : allIncludes()) {
        QStringList from = folderOf(include.from).split(QLatin1Char('/'));
        QStringList to = folderOf(include.to).split(QLatin1Char('/'));
        // Compared where they part: Views/Live/X including Views/Shell/Y is Views/Live -> Views/Shell.
        qsizetype common = 0;
        while (common < from.size() && common < to.size() && from[common] == to[common])
            ++common;
        if (common == from.size() || common == to.size())
            continue; // a folder and what lies beneath it, or the same folder
        edges[from.mid(0, common + 1).join(QLatin1Char('/'))].insert(to.mid(0, common + 1).join(QLatin1Char('/')));
    }
    for (const QString& loop : loopsIn(edges))
        ADD_FAILURE() << "include loop between folders: " << loop.toStdString();
}

} // namespace
