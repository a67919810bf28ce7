// Every text the program can show speaks of the machine it runs on: no string in the sources calls it
// a Mac, names macOS as the one acting, or sends the user to a settings app this system lacks.

#include "TestPaths.h"
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Literal {
    QString file; // relative to src
    int line = 0;
    QString text;
};

// The string literals of a C++ source, comments and character literals left out.
std::vector<Literal> literalsOf(const QString& file, const QString& source)
{
    std::vector<Literal> found;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = source.size();
    while (i < n) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            while (i < n && source[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(source[i] == u'*' && source[i + 1] == u'/')) {
                line += source[i] == u'\n';
                ++i;
            }
            i += 2;
        } else if (c == u'\'') {
            ++i;
            while (i < n && source[i] != u'\'' && source[i] != u'\n')
                i += source[i] == u'\\' ? 2 : 1;
            ++i;
        } else if (c == u'"') {
            Literal literal{file, line, {}};
            ++i;
            while (i < n && source[i] != u'"' && source[i] != u'\n') {
                if (source[i] == u'\\' && i + 1 < n)
                    literal.text += source[i++];
                literal.text += source[i++];
            }
            ++i;
            found.push_back(std::move(literal));
        } else {
            ++i;
        }
    }
    return found;
}

std::vector<Literal> allLiterals()
{
    const QString root = QStringLiteral(SORVEL_SOURCE_DIR "/src/");
    std::vector<Literal> all;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        std::vector<Literal> literals = literalsOf(path.mid(root.size()), QString::fromUtf8(file.readAll()));
        all.insert(all.end(), std::make_move_iterator(literals.begin()), std::make_move_iterator(literals.end()));
    }
    return all;
}

} // namespace

TEST(SourceTextsTest, ReaderOfTheLiteralsSkipsCommentsAndCharacters)
{
    const QString source = QStringLiteral("// \"in a comment\"\nauto a = '\"'; /* \"also\n a comment\" */\n"
                                          "auto b = QStringLiteral(\"shown \\\"quoted\\\"\");\n");
    const std::vector<Literal> literals = literalsOf(QStringLiteral("x.cpp"), source);
    ASSERT_EQ(literals.size(), 1u);
    EXPECT_EQ(literals[0].line, 4);
    EXPECT_EQ(literals[0].text, QStringLiteral("shown \\\"quoted\\\""));
}

TEST(SourceTextsTest, NoTextNamesAnotherSystem)
{
    static const QRegularExpression otherSystem(
        QStringLiteral("\\b(Mac|macOS|Macintosh)\\b|Réglages Système|Préférences Système"));
    const std::vector<Literal> literals = allLiterals();
    ASSERT_GT(literals.size(), 1000u) << "the sources were not found";
    for (const Literal& literal : literals) {
        if (otherSystem.match(literal.text).hasMatch())
            ADD_FAILURE() << literal.file.toStdString() << ':' << literal.line << ": \"" << literal.text.toStdString()
                          << '"';
    }
}
