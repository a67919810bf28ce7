/*
 * Checks that the backup tool's state is read correctly from a compiled GSettings schema and a
 * keyfile, both kept in a temporary folder. The fixture writes the two inputs separately:
 * compileSchema() makes the schema, and values() replaces the user's values. Both have to be in
 * place before a settings object is built on their paths. What read() returns is then compared
 * with an expected state, or with no state when the schema is missing.
 */
#include "Platform/Linux/Settings/DejaDupSettings.h"

#include "FakeClock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The backup tool's schema, compiled in a folder of the test's own, and the user's values in a
// settings file beside it.
class DejaDupSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeClock clock;

    QString schemas() const { return dir.path() + "/schemas"; }
    QString keyfile() const { return dir.path() + "/settings.ini"; }

    // Succeeds only if glib-compile-schemas ends within ten seconds with exit code 0. A program
    // that cannot be started gives false too, because waitForFinished() fails for it.
    bool compileSchema()
    {
        QDir().mkpath(schemas());
        QFile xml(schemas() + "/org.gnome.DejaDup.gschema.xml");
        if (!xml.open(QIODevice::WriteOnly))
            return false;
        xml.write("<schemalist>\n"
                  "  <schema id=\"org.gnome.DejaDup\" path=\"/org/gnome/deja-dup/\">\n"
                  "    <key name=\"last-backup\" type=\"s\"><default>''</default></key>\n"
                  "    <key name=\"periodic\" type=\"b\"><default>false</default></key>\n"
                  "  </schema>\n"
                  "</schemalist>\n");
        // Closed before the compiler starts, so that the buffered text is on disk when the other
        // process reads it.
        xml.close();
        QProcess compiler;
        compiler.start(QStringLiteral("glib-compile-schemas"), {schemas()});
        return compiler.waitForFinished(10000) && compiler.exitCode() == 0;
    }
    // WriteOnly truncates the file, so each call replaces the values of the call before. The group
    // is the schema's path without its outer slashes.
    void values(const QByteArray& lines)
    {
        QFile file(keyfile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[org/gnome/deja-dup]\n" + lines);
    }
};

} // namespace

TEST_F(DejaDupSettingsTest, WithoutTheToolsSchemaNothingIsKnown)
{
    // The folder is there but holds no compiled schema, so even a keyfile that sets periodic gives
    // no state at all.
    QDir().mkpath(schemas());
    values("periodic=true\n");
    DejaDupSettings settings(clock, schemas(), keyfile());
    EXPECT_EQ(settings.read(), std::nullopt);
}

TEST_F(DejaDupSettingsTest, TheUsersValuesTellWhetherAndWhen)
{
    ASSERT_TRUE(compileSchema());
    using State = BackupTool::State;
    const QDateTime now = clock.now(); // 2026-03-02 10:00 UTC
    // Any usable value counts as configured, even an unreadable date: 'soon' gives configured
    // without a date. A periodic of the wrong type falls back to the default false, so nothing is
    // configured. With the clock at 10:00, a backup at 11:00 is kept and one at 12:00 is dropped.
    // The fraction .123456 is cut to 123 milliseconds.
    const struct {
        const char* name;
        QByteArray lines;
        State state;
    } rows[] = {
        {"never set up", "", State{false, false, std::nullopt}},
        {"periodic without a backup yet", "periodic=true\n", State{true, true, std::nullopt}},
        {"a UTC date", "last-backup='2026-02-27T08:30:00.123456Z'\n",
         State{true, false, QDateTime(QDate(2026, 2, 27), QTime(8, 30, 0, 123), Qt::UTC)}},
        {"periodic with a date", "last-backup='2026-03-01T22:00:00Z'\nperiodic=true\n",
         State{true, true, QDateTime(QDate(2026, 3, 1), QTime(22, 0), Qt::UTC)}},
        {"an hour ahead is believed", "last-backup='2026-03-02T11:00:00Z'\n", State{true, false, now.addSecs(3600)}},
        {"two hours ahead is not", "last-backup='2026-03-02T12:00:00Z'\n", State{true, false, std::nullopt}},
        {"garbage", "last-backup='soon'\n", State{true, false, std::nullopt}},
        {"a value of the wrong type", "periodic='yes'\n", State{false, false, std::nullopt}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        values(row.lines);
        DejaDupSettings settings(clock, schemas(), keyfile());
        const std::optional<State> state = settings.read();
        // Ends the test before the lines below would dereference an empty optional.
        ASSERT_TRUE(state);
        EXPECT_EQ(state->configured, row.state.configured);
        EXPECT_EQ(state->automatic, row.state.automatic);
        EXPECT_EQ(state->last, row.state.last);
    }
}
