#pragma once

#include "Platform/BackupTool.h"

#include <QString>

class Clock;

// The desktop's backup tool (Déjà Dup) read through its GSettings: whether backups were ever set up
// or run, whether they run on their own and when the last one finished. The schema folder and the
// settings file are parameters so tests read their own; empty, the user's. Settings kept only in
// memory (no settings store on the machine) are not the user's, and read as unavailable.
class DejaDupSettings final : public BackupTool {
public:
    static constexpr double furthestAhead = 3600;

    explicit DejaDupSettings(const Clock& clock, QString schemaDirectory = {}, QString keyfile = {});

    std::optional<State> read() override;

private:
    const Clock& m_clock;
    QString m_schemaDirectory;
    QString m_keyfile;
};
