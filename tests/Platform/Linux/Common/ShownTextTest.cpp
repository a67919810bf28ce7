/*
 * Runs text with control characters, line breaks, direction marks and surrogate pairs through
 * ShownText, and compares the result with the exact text expected. Control characters are dropped,
 * runs of white space become one space, the ends are trimmed, and the length cap applies to what
 * is returned.
 */
#include "Platform/Linux/Common/ShownText.h"

#include <gtest/gtest.h>

// What outside text looks like once cleaned: nothing that moves the cursor, rings, breaks the line or
// turns the text around is left, and a long name is cut on a whole character.
TEST(ShownText, ControlCharactersGoAndLongTextIsCut)
{
    // The ellipsis counts towards the cap: ten letters at cap 5 become four letters and this
    // character.
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* what;
        QString in;
        qsizetype cap;
        QString out;
    } cases[] = {
        {"plain", QStringLiteral("Dell Inc."), 200, QStringLiteral("Dell Inc.")},
        {"escape sequence", QStringLiteral("Evil\x1b[31mRed\x1b[0m"), 200, QStringLiteral("Evil[31mRed[0m")},
        {"bell and delete", QStringLiteral("a\x07" "b\x7f" "c"), 200, QStringLiteral("abc")},
        {"C1 control", QStringLiteral("a") + QChar(0x9b) + QStringLiteral("b"), 200, QStringLiteral("ab")},
        {"line breaks and tabs", QStringLiteral("  two\nlines\r\n\tand  more  "), 200, QStringLiteral("two lines and more")},
        {"line separator", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"), 200, QStringLiteral("a b")},
        {"direction override", QStringLiteral("abc") + QChar(0x202E) + QStringLiteral("gpj.exe"), 200, QStringLiteral("abcgpj.exe")},
        {"accents kept", QStringLiteral("Société Générale é"), 200, QStringLiteral("Société Générale é")},
        {"only controls", QStringLiteral("\x01\x02\x1b"), 200, QString()},
        {"cut", QStringLiteral("abcdefghij"), 5, QStringLiteral("abcd") + ellipsis},
        {"cut at the cap exactly", QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
        {"cut never splits a pair", QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600"), 4,
         QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600") + ellipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cap is no bound on QString::size(): the last row, at cap 4, returns four characters
        // that take five UTF-16 units.
        EXPECT_EQ(ShownText::clean(c.in, c.cap), c.out);
    }
    // Only the escape and bell bytes go. The printable rest of the sequence stays as harmless
    // text, since sequences are not parsed.
    EXPECT_EQ(ShownText::cleanUtf8("Lenovo\x1b]0;owned\x07 ThinkPad"), QByteArray("Lenovo]0;owned ThinkPad"));
    // Without an explicit cap the default one applies, and the ellipsis is within it.
    EXPECT_EQ(ShownText::clean(QString(5000, QLatin1Char('x'))).size(), ShownText::defaultCap);
}
