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

// Types of one folder of screens: a child that includes its screen (or any loop of includes) means
// the two can't be read apart.
TEST(LayersTest, NoScreenAndItsChildrenIncludeEachOther)
{
    QHash<QString, QSet<QString>> edges;
    for (const Include& include : allIncludes()) {
        if (topFolder(include.from) != QStringLiteral("Views"))
            continue;
        const QString to = include.to.left(include.to.lastIndexOf(QLatin1Char('.')));
        if (to != include.from && topFolder(to) == QStringLiteral("Views"))
            edges[include.from].insert(to);
    }
    // A depth-first walk that reports the first loop it closes from each start.
    QHash<QString, int> state; // 1 on the path, 2 done
    QStringList path;
    std::function<void(const QString&)> visit = [&](const QString& node) {
        state[node] = 1;
        path.append(node);
        for (const QString& next : edges.value(node)) {
            if (state.value(next) == 1)
                ADD_FAILURE() << "include loop: "
                              << path.mid(path.indexOf(next)).join(QStringLiteral(" -> ")).toStdString() << " -> "
                              << next.toStdString();
            else if (state.value(next) == 0)
                visit(next);
        }
        path.removeLast();
        state[node] = 2;
    };
    for (auto it = edges.cbegin(); it != edges.cend(); ++it)
        if (state.value(it.key()) == 0)
            visit(it.key());
}

} // namespace
