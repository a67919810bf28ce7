/*
 * Lists the launch agents that start or stay running by themselves and links each to an app where
 * it can. launchAgents() reads the disabled labels once, filters the records, then fills each
 * entry through programOf() and appPath().
 */
#include "System/StartupScanner.h"

namespace {

std::optional<QString> programOf(const StartupItems::AgentRecord& record)
{
    if (record.program)
        return record.program;
    if (!record.programArguments.isEmpty())
        return record.programArguments.first();
    return std::nullopt;
}

} // namespace

// The first ".app/" decides, so /Applications/A.app/Contents/B.app/b gives /Applications/A.app; a
// path without one gives none.
std::optional<QString> StartupScanner::bundleOfProgram(const QString& program)
{
    const qsizetype cut = program.indexOf(QLatin1String(".app/"));
    if (cut < 0)
        return std::nullopt;
    return program.left(cut) + QLatin1String(".app");
}

std::optional<QString> StartupScanner::appPath(const StartupItems::AgentRecord& record)
{
    // Declared identifiers come first; the program's path is the fallback when none of them leads
    // to an app.
    for (const QString& identifier : record.associatedIdentifiers) {
        if (auto app = m_items.applicationFor(identifier))
            return app;
    }
    // A "Program" outside any bundle decides alone, even when the arguments would name one.
    if (const auto program = programOf(record))
        return bundleOfProgram(*program);
    return std::nullopt;
}

std::vector<LaunchAgentInfo> StartupScanner::launchAgents()
{
    const QSet<QString> disabled = m_items.disabledLabels();
    std::vector<LaunchAgentInfo> agents;
    for (const StartupItems::AgentRecord& record : m_items.agentRecords()) {
        if (record.label.startsWith(QLatin1String("com.apple.")))
            continue;
        const bool runAtLoad = record.runAtLoad.value_or(false);
        // The presence of conditions counts as keep-alive, whatever they are; an agent with
        // neither trigger is left out.
        const bool keepAlive = record.keepAliveConditions || record.keepAlive.value_or(false);
        if (!runAtLoad && !keepAlive)
            continue;
        LaunchAgentInfo agent;
        agent.label = record.label;
        agent.file = record.file;
        agent.keepAlive = keepAlive;
        const auto program = programOf(record);
        // Only absolute paths are checked, so a bare command name is never reported missing.
        agent.programMissing = program && program->startsWith(QLatin1Char('/')) && !m_items.programExists(*program);
        agent.appPath = appPath(record);
        agent.disabled = disabled.contains(record.label);
        agents.push_back(std::move(agent));
    }
    return agents;
}
