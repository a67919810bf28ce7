/*
 * Pins the exact French texts that Format makes of sizes, durations, ages, percentages and
 * decimals, including the rounding and the kind of space. The table pairs a call with its expected
 * text, which french() turns into the real characters before the comparison. A second test looks
 * only for ordinary spaces, where a line could break between a figure and its unit.
 */
#include "Core/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Written with '_' for the no-break space and '^' for the narrow no-break space, so the rows stay readable.
QString french(const char* text)
{
    // Both marks are replaced wherever they stand, so an expected text cannot contain a literal
    // '_' or '^'.
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char('_'), QChar(0x00A0));
    s.replace(QLatin1Char('^'), QChar(0x202F));
    return s;
}

struct Row {
    const char* what;
    // Held as a function so that the call runs inside the loop, under the trace that names its
    // row.
    std::function<QString()> call;
    const char* expected;
};

TEST(Format, FrenchTextsOfEveryKind)
{
    // Memory counts in powers of 1024 and disk in powers of 1000. The unit is chosen before
    // rounding: 1073741823 is one byte short of 2^30, so it stays in Mo and rounds to 1 024. The
    // same holds for the decimal digit, as 9.96 GB is under 10 and shows 10,0. Durations are cut,
    // 5400 s giving 1 h, and never fall below 1 min. Ages round to whole seconds first, then cut:
    // 59.5 becomes 60 s, so 1 min, while 3599 s stays at 59 min.
    const Row rows[] = {
        {"memory 8 GiB", [] { return Format::memory(8589934592ull); }, "8,0_Go"},
        {"memory 1.5 GiB", [] { return Format::memory(1610612736ull); }, "1,5_Go"},
        {"memory 512 MiB", [] { return Format::memory(536870912ull); }, "512_Mo"},
        {"memory just under 1 GiB stays in Mo", [] { return Format::memory(1073741823ull); }, "1^024_Mo"},
        {"memory zero", [] { return Format::memory(0); }, "0_Mo"},
        {"memory grouped", [] { return Format::memory(1234567ull << 30); }, "1^234^567,0_Go"},
        {"disk 250 GB", [] { return Format::disk(250000000000); }, "250_Go"},
        {"disk 12.3 GB", [] { return Format::disk(12345678901); }, "12_Go"},
        {"disk just under 10 GB keeps a digit", [] { return Format::disk(9960000000); }, "10,0_Go"},
        {"disk 1.5 GB", [] { return Format::disk(1500000000); }, "1,5_Go"},
        {"disk just under 1 GB", [] { return Format::disk(999999999); }, "1^000_Mo"},
        {"disk negative", [] { return Format::disk(-5000000); }, "-5_Mo"},
        {"duration 30 s", [] { return Format::duration(30); }, "1_min"},
        {"duration 0", [] { return Format::duration(0); }, "1_min"},
        {"duration 3599 s", [] { return Format::duration(3599); }, "59_min"},
        {"duration 5400 s cuts hours", [] { return Format::duration(5400); }, "1_h"},
        {"duration 7199 s", [] { return Format::duration(7199); }, "1_h"},
        {"duration not finite", [] { return Format::duration(NAN); }, "1_min"},
        {"ago 0", [] { return Format::ago(0); }, "il y a 1_s"},
        {"ago negative", [] { return Format::ago(-30); }, "il y a 1_s"},
        {"ago 59.5 rounds to a minute", [] { return Format::ago(59.5); }, "il y a 1_min"},
        {"ago 3599", [] { return Format::ago(3599); }, "il y a 59_min"},
        {"ago a day", [] { return Format::ago(86400); }, "il y a 24_h"},
        {"ago infinite", [] { return Format::ago(INFINITY); }, "il y a 1_s"},
        {"percent 42.5 halves away", [] { return Format::percent(42.5); }, "43_%"},
        {"percent 0.4", [] { return Format::percent(0.4); }, "0_%"},
        {"percent 99.5", [] { return Format::percent(99.5); }, "100_%"},
        {"decimal halves to even", [] { return Format::decimal(12.5, 0); }, "12"},
        {"decimal halves to even upward", [] { return Format::decimal(13.5, 0); }, "14"},
        {"decimal small with digits", [] { return Format::decimal(0.25, 1); }, "0,2"},
        {"decimal negative zero", [] { return Format::decimal(-0.4, 0); }, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call(), french(row.expected));
    }
}

TEST(Format, NoOrdinarySpaceBetweenFigureAndUnit)
{
    const QString texts[] = {Format::memory(123456789), Format::disk(123456789012), Format::duration(4000),
                             Format::percent(12), Format::ago(125)};
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        // The words before the figure are seven characters with ordinary spaces of their own, so
        // they are cut off first: for 125 s only the "2 min" part is searched.
        const QString figurePart = t.startsWith(QLatin1String("il y a ")) ? t.mid(7) : t;
        EXPECT_FALSE(figurePart.contains(QLatin1Char(' ')));
    }
}

} // namespace
