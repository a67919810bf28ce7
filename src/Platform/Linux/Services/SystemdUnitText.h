#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the startup items read of a unit file: what pulls it in at login, whether it is started again
// when it ends, and the program it runs. Drop-in files are not read.
struct SystemdUnitText {
    QStringList wantedBy;          // [Install] WantedBy= and RequiredBy=, every word
    std::optional<QString> restart; // [Service] Restart=, the last one given
    std::optional<QString> program; // the first ExecStart='s program, its prefixes removed

    // Unit file syntax: groups, "#" and ";" comments, a trailing backslash continues the line, a key
    // given again adds to its list, an empty assignment clears it.
    [[nodiscard]] static SystemdUnitText parse(const QByteArray& text);

    // Pulled in by the session's own targets, so started at each login.
    [[nodiscard]] bool startsAtLogin() const;
    [[nodiscard]] bool restarts() const { return restart && *restart != QLatin1String("no"); }
};
