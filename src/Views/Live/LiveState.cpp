/*
 * Moves each app from quitting to closed, using set insertion and removal to signal only real
 * changes.
 */
#include "Views/Live/LiveState.h"

LiveState::LiveState(QObject* parent)
    : QObject(parent)
{
}

uint64_t LiveState::freed() const
{
    uint64_t sum = 0;
    for (const AppUsage& app : m_closed)
        sum += app.memory;
    return sum;
}

void LiveState::beginQuit(const AppUsage& app)
{
    if (m_quitting.insert(app.identity()).second)
        Q_EMIT quittingChanged();
}

void LiveState::finishQuit(const AppUsage& app, bool quit)
{
    const ProcessKey key = app.identity();
    // Listeners to this signal run before the app is recorded as closed.
    if (m_quitting.erase(key) > 0)
        Q_EMIT quittingChanged();
    // A repeated finish for one identity adds nothing, so freed() counts its memory once.
    if (quit && m_closedKeys.insert(key).second) {
        m_closed.push_back(app);
        Q_EMIT closedChanged();
    }
}
