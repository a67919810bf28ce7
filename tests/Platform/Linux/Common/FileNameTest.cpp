#include "Platform/Linux/Common/FileName.h"

#include <gtest/gtest.h>

namespace {

TEST(FileName, EveryByteNameComesBackAsItWas)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool text;
    };
    const Case cases[] = {
        {"plain", "rapport.pdf", true},
        {"accented UTF-8", "caf\xc3\xa9 d\xc3\xa9j\xc3\xa0.txt", true},
        {"outside the first plane", "photo \xf0\x9f\x98\x80.jpg", true},
        {"Latin-1", "caf\xe9.txt", false},
        {"only high bytes", "\xff\xfe\x80", false},
        {"cut sequence at the end", "euro \xe2\x82", false},
        {"cut sequence before text", "\xe2\x82x", false},
        {"overlong slash", "a\xc0\xaf" "b", false},
        {"encoded surrogate", "\xed\xa0\x80\xed\xb2\x80", false},
        {"past the last code point", "\xf4\x90\x80\x80", false},
        {"text and Latin-1 mixed", "\xc3\xa9t\xe9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = FileName::decode(c.bytes);
        EXPECT_EQ(FileName::encode(name), c.bytes);
        if (c.text) {
            EXPECT_EQ(name, QString::fromUtf8(c.bytes));
            EXPECT_EQ(FileName::readable(name), name);
        } else {
            // Shown with the usual stand-in for what is not text, never with the carried bytes.
            const QString shown = FileName::readable(name);
            EXPECT_TRUE(shown.contains(QChar::ReplacementCharacter));
            EXPECT_EQ(shown.size(), name.size());
            for (qsizetype i = 0; i < shown.size(); ++i)
                EXPECT_FALSE(shown[i].isLowSurrogate() && (i == 0 || !shown[i - 1].isHighSurrogate())) << i;
        }
    }
    // Two names that differ in one byte stay two names.
    EXPECT_NE(FileName::decode("caf\xe9"), FileName::decode("caf\xe8"));
    // Real characters made of surrogate pairs are text, not escaped bytes.
    const QString pair = QString::fromUtf8("\xf0\x90\x80\x80");
    EXPECT_EQ(FileName::encode(pair), QByteArray("\xf0\x90\x80\x80"));
}

} // namespace
