/*
 * Reads the streams that play or record sound from the JSON of the PipeWire and PulseAudio tools,
 * and checks that they count as audio activity. The parsers are first given stored fixtures
 * directly. The same fixtures then come back through small shell scripts run in place of the
 * tools, which adds the choice of tool, the exit code and the time limit. The last test starts no
 * process: it hands AudioActivity a ready-made list.
 */
#include "TestPaths.h"
#include "Platform/Linux/Processes/SoundServerStreams.h"

#include "FakeActivity.h"
#include "System/AudioActivity.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Stream = SoundStreams::Stream;
const QString fixtures = QStringLiteral(SORVEL_FIXTURES "/sound-streams/");

QByteArray fixture(const char* name)
{
    // A fixture that can't be opened gives an empty array, so it shows up as a mismatch in the
    // comparison that uses it.
    QFile file(fixtures + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in for the sound server's tool: a small program of the test's that prints a fixture.
QString tool(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

class StreamTable final : public SoundStreams {
public:
    std::vector<Stream> streams;
    std::vector<Stream> running() override { return streams; }
};

} // namespace

TEST(SoundServerStreamsTest, ReadsTheRunningStreamsOfEachTool)
{
    // The flag is true for playing and false for recording: 2345 is the sink input and 4100 the
    // source output of the lists below.
    EXPECT_EQ(SoundServerStreams::fromPipeWireDump(fixture("pw-dump.json")),
              (std::vector<Stream>{{2345, true}, {4100, false}}))
        << "idle streams, devices, video and clients left out";
    EXPECT_EQ(SoundServerStreams::fromPulseList(fixture("pactl-sink-inputs.json"), true), (std::vector<Stream>{{2345, true}}))
        << "corked and pid-less entries left out";
    EXPECT_EQ(SoundServerStreams::fromPulseList(fixture("pactl-source-outputs.json"), false), (std::vector<Stream>{{4100, false}}));
    EXPECT_TRUE(SoundServerStreams::fromPipeWireDump("not json").empty());
    EXPECT_TRUE(SoundServerStreams::fromPulseList("{}", true).empty());
}

TEST(SoundServerStreamsTest, RunsTheToolsWithFixedArgumentsAndALimit)
{
    QTemporaryDir dir;
    const QString pw = tool(dir, "pw-dump", "cat '" + (fixtures + "pw-dump.json").toUtf8() + "'\n");
    // pactl answers only to the exact arguments we pass.
    const QString pactl = tool(dir, "pactl",
                               "[ \"$1 $2 $3\" = '-f json list' ] || exit 2\n"
                               "case \"$4\" in\n"
                               "sink-inputs) cat '" + (fixtures + "pactl-sink-inputs.json").toUtf8() + "';;\n"
                               "source-outputs) cat '" + (fixtures + "pactl-source-outputs.json").toUtf8() + "';;\n"
                               "*) exit 2;;\nesac\n");
    EXPECT_EQ(SoundServerStreams(pw, pactl).running(), (std::vector<Stream>{{2345, true}, {4100, false}}));
    // The fallback needs both pactl lists: sink-inputs gives 2345, source-outputs gives 4100,
    // joined in that order.
    EXPECT_EQ(SoundServerStreams(dir.filePath("missing"), pactl).running(), (std::vector<Stream>{{2345, true}, {4100, false}}))
        << "no PipeWire tool: the PulseAudio one";
    EXPECT_TRUE(SoundServerStreams(dir.filePath("missing"), dir.filePath("missing")).running().empty());

    // With exec the sleep replaces the shell, so killing the started process ends the sleep too
    // instead of leaving it behind for 30 seconds.
    const QString stuck = tool(dir, "stuck", "exec sleep 30\n");
    EXPECT_EQ(SoundServerStreams::run(stuck, {}, 100), std::nullopt) << "killed past the limit";
    // The output is valid JSON, but the non-zero exit code alone makes the result nullopt.
    const QString failing = tool(dir, "failing", "echo '[]'; exit 1\n");
    EXPECT_EQ(SoundServerStreams::run(failing, {}, 2000), std::nullopt);
    EXPECT_EQ(SoundServerStreams::run(QStringLiteral("/bin/echo"), {QStringLiteral("$HOME;x")}, 2000), "$HOME;x\n")
        << "arguments reach the program as they are";
}

TEST(SoundServerStreamsTest, StreamsCountAsSoundActivity)
{
    FakeActivity activity;
    activity.audio = {{10, true, false}};
    StreamTable streams;
    streams.streams = {{2345, true}, {4100, false}};
    // Pid 10 comes from the activity and the other two from the streams, whichever way their flag
    // points.
    EXPECT_EQ(AudioActivity(activity, &streams).busyPIDs(), (QSet<int32_t>{10, 2345, 4100}));
}
