// Every text the program can show speaks of the machine it runs on: no string in the sources calls it
// a Mac, names macOS as the one acting, names one of its apps or parts (the Finder, the Dock, iCloud...),
// or sends the user to a settings app this system lacks.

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

// Whether a literal, were it shown, would name the other system, one of its apps or parts, or a
// setting only it has. Identifiers and paths of its apps (looked for, never shown) are not texts.
static bool namesAnotherSystem(const QString& text)
{
    static const QRegularExpression identifier(QStringLiteral("^(com\\.apple\\.|/)"));
    static const QRegularExpression otherSystem(QStringLiteral(
        "\\b(Mac|macOS|Macintosh|Finder|Dock|Spotlight|iCloud|iPhone|iPad|iOS|Intel|Launchpad|Time Machine|App Store"
        "|Safari|Mail|FileVault|Siri|AirDrop)\\b|Réglages Système|Préférences Système|Utiliser les piles"));
    return !identifier.match(text).hasMatch() && otherSystem.match(text).hasMatch();
}

TEST(SourceTextsTest, ThePatternKnowsTheOtherSystemsNames)
{
    const std::pair<const char*, bool> rows[] = {
        {"Afficher dans le Finder", true},
        {"Sorvel reste accessible depuis le Dock.", true},
        {"Indexation Spotlight", true},
        {"Cette tâche garde vos données à jour avec iCloud.", true},
        {"Pièces jointes de Mail", true},
        {"Anciennes sauvegardes d'iPhone", true},
        {"Sur un ordinateur Intel", true},
        {"activez « Utiliser les piles »", true},
        {"Votre Mac ralentit", true},
        {"Ouvrez Réglages Système", true},
        {"com.apple.Safari", false},
        {"/System/Applications/Mail.app", false},
        {"Toujours disponibles dans vos e-mails", false},
        {"Afficher dans le gestionnaire de fichiers", false},
        {"Docker", false},
        {"Macro", false},
    };
    for (const auto& [text, names] : rows)
        EXPECT_EQ(namesAnotherSystem(QString::fromUtf8(text)), names) << text;
}

TEST(SourceTextsTest, NoTextNamesAnotherSystem)
{
    const std::vector<Literal> literals = allLiterals();
    ASSERT_GT(literals.size(), 1000u) << "the sources were not found";
    for (const Literal& literal : literals) {
        if (namesAnotherSystem(literal.text))
            ADD_FAILURE() << literal.file.toStdString() << ':' << literal.line << ": \"" << literal.text.toStdString()
                          << '"';
    }
}
