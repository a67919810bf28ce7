/*
 * Answers questions about a finished snapshot from its own rows: the busiest one, the memory that
 * quitting could free, and the French sentence that explains the machine's state.
 */
#include "System/SystemSnapshot.h"

std::optional<AppUsage> SystemSnapshot::mostActive() const
{
    const AppUsage* best = nullptr;
    for (const AppUsage& app : apps)
        if (!best || app.cpu > best->cpu)
            best = &app;
    // A copy, so the result stays valid after the snapshot is replaced; with no rows there is
    // none.
    return best ? std::optional<AppUsage>(*best) : std::nullopt;
}

uint64_t SystemSnapshot::freeableMemory() const
{
    // Rows of another kind, without a running app or protected add nothing, so the total can be 0
    // even when there are suggestions.
    uint64_t total = 0;
    for (const AppUsage& app : suggestions)
        if (app.kind == AppUsage::Kind::app && app.runningApp && !app.isProtected)
            total += app.memory;
    return total;
}

QString SystemSnapshot::explanation() const
{
    // Checked first: a fluid machine gets the calm text whatever the suggestions hold.
    if (state == MachineState::fluid)
        return QStringLiteral("Rien ne le ralentit en ce moment. Sorvel continue de veiller et vous préviendra si besoin.");
    if (suggestions.empty())
        return QStringLiteral("Le processeur ou la mémoire sont très sollicités en ce moment, sans qu'une application "
                              "en particulier en soit la cause.");
    const size_t n = suggestions.size();
    const QString subject = n == 1 ? QStringLiteral("Une application utilise")
        : n == 2                   ? QStringLiteral("Deux applications utilisent")
                                   : QStringLiteral("Trois applications utilisent");
    return subject
        + QStringLiteral(" l'essentiel de la mémoire et du processeur. Un clic suffit pour retrouver de la fluidité.");
}
