/*
 * Finds which processes play or record sound by running a sound server's command-line tool and
 * reading its JSON. running() asks PipeWire first and turns to two PulseAudio listings only when
 * that run gives no output to use. Both parsers reduce entries to a process id and a direction,
 * and drop those without a usable id. The calling thread is blocked while a tool runs.
 */
#include "Platform/Linux/Processes/SoundServerStreams.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// The tools print the process id as a number or as text, depending on the tool and version.
int32_t processID(const QJsonValue& value)
{
    if (value.isDouble())
        return int32_t(value.toInteger());
    // Text "1234" gives 1234, while "abc", "-5" or a missing property gives 0, which both parsers
    // take as no process and skip.
    bool ok = false;
    const int pid = value.toString().toInt(&ok);
    return ok && pid > 0 ? pid : 0;
}

QJsonArray array(const QByteArray& json)
{
    // Malformed or empty output parses to a null document, so the parsers loop over nothing and
    // return no streams.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isArray() ? document.array() : QJsonArray();
}

} // namespace

SoundServerStreams::SoundServerStreams(QString pwDump, QString pactl, int timeLimitMs)
    : m_pwDump(std::move(pwDump))
    , m_pactl(std::move(pactl))
    , m_timeLimitMs(timeLimitMs)
{
}

std::vector<SoundStreams::Stream> SoundServerStreams::running()
{
    // A dump that lists no running stream is still an answer and ends the search; only a run that
    // failed leads to pactl.
    if (const auto dump = run(m_pwDump, {}, m_timeLimitMs))
        return fromPipeWireDump(*dump);
    std::vector<Stream> streams;
    if (const auto outputs = run(m_pactl, {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"), QStringLiteral("sink-inputs")}, m_timeLimitMs))
        streams = fromPulseList(*outputs, true);
    // The two listings stand alone: if one run fails, the streams of the other are still returned.
    if (const auto inputs = run(m_pactl, {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"), QStringLiteral("source-outputs")}, m_timeLimitMs)) {
        for (const Stream& s : fromPulseList(*inputs, false))
            streams.push_back(s);
    }
    return streams;
}

std::vector<SoundStreams::Stream> SoundServerStreams::fromPipeWireDump(const QByteArray& json)
{
    std::vector<Stream> streams;
    for (const QJsonValue& value : array(json)) {
        const QJsonObject object = value.toObject();
        if (object.value(QLatin1String("type")).toString() != QLatin1String("PipeWire:Interface:Node"))
            continue;
        const QJsonObject info = object.value(QLatin1String("info")).toObject();
        const QJsonObject props = info.value(QLatin1String("props")).toObject();
        const QString mediaClass = props.value(QLatin1String("media.class")).toString();
        const bool output = mediaClass == QLatin1String("Stream/Output/Audio");
        if ((!output && mediaClass != QLatin1String("Stream/Input/Audio"))
            || info.value(QLatin1String("state")).toString() != QLatin1String("running"))
            continue;
        if (const int32_t pid = processID(props.value(QLatin1String("application.process.id"))))
            streams.push_back({pid, output});
    }
    return streams;
}

std::vector<SoundStreams::Stream> SoundServerStreams::fromPulseList(const QByteArray& json, bool output)
{
    std::vector<Stream> streams;
    for (const QJsonValue& value : array(json)) {
        const QJsonObject object = value.toObject();
        // An entry without the field counts as corked, so only streams stated to be flowing are
        // listed.
        if (object.value(QLatin1String("corked")).toBool(true))
            continue;
        const QJsonObject props = object.value(QLatin1String("properties")).toObject();
        if (const int32_t pid = processID(props.value(QLatin1String("application.process.id"))))
            streams.push_back({pid, output});
    }
    return streams;
}

std::optional<QByteArray> SoundServerStreams::run(const QString& program, const QStringList& arguments, int timeLimitMs)
{
    QProcess process;
    // With null devices a tool that reads its input sees the end at once instead of waiting, and
    // its warnings stay out of the program's own error stream.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeLimitMs))
        return std::nullopt;
    // Starting and finishing each get the full limit, so with 2000 ms a run can take close to 4
    // seconds before it is killed.
    if (!process.waitForFinished(timeLimitMs)) {
        process.kill();
        // Waits without a limit after the kill, so the child has been reaped before the QProcess
        // is destroyed.
        process.waitForFinished(-1);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}
