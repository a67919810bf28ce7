#pragma once

#include "Platform/SoundStreams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Streams of the PipeWire or PulseAudio server, read from the JSON their own tools print: `pw-dump`,
// else `pactl -f json list sink-inputs` and `source-outputs`. Each tool runs with fixed arguments and
// no shell, for at most the time limit, its output read whole.
class SoundServerStreams final : public SoundStreams {
public:
    explicit SoundServerStreams(QString pwDump = QStringLiteral("pw-dump"), QString pactl = QStringLiteral("pactl"),
                                int timeLimitMs = 2000);

    std::vector<Stream> running() override;

    // The running audio stream nodes of a pw-dump, with their process.
    [[nodiscard]] static std::vector<Stream> fromPipeWireDump(const QByteArray& json);
    // The uncorked entries of `pactl -f json list sink-inputs` (output) or `source-outputs`.
    [[nodiscard]] static std::vector<Stream> fromPulseList(const QByteArray& json, bool output);

    // Runs a program with its arguments (no shell) and returns what it printed, or none when it could
    // not start, failed or ran past the limit (it is then killed).
    [[nodiscard]] static std::optional<QByteArray> run(const QString& program, const QStringList& arguments, int timeLimitMs);

private:
    QString m_pwDump;
    QString m_pactl;
    int m_timeLimitMs;
};
