#pragma once

#include "System/AppUsage.h"

#include <QObject>

#include <unordered_set>
#include <vector>

// The live page's record of what it quit: the apps quit from it, kept as they were when their button
// was clicked (the list shows them greyed, the header adds up their memory), and the quits still
// under way. Keyed by process identity, not by pid alone, so a new process that reuses the pid of a
// quit app is listed as itself. Lives exactly as long as the page; `closed` only grows.
class LiveState final : public QObject {
    Q_OBJECT

public:
    explicit LiveState(QObject* parent = nullptr);

    // In the order the apps were quit, so rows that sort equal never swap.
    [[nodiscard]] const std::vector<AppUsage>& closed() const { return m_closed; }
    [[nodiscard]] bool isClosed(const ProcessKey& key) const { return m_closedKeys.contains(key); }
    [[nodiscard]] bool isQuitting(const ProcessKey& key) const { return m_quitting.contains(key); }
    [[nodiscard]] bool hasQuitting() const { return !m_quitting.empty(); }
    // The memory of every closed app.
    [[nodiscard]] uint64_t freed() const;

    // A quit of `app` began: its button turns busy until finishQuit.
    void beginQuit(const AppUsage& app);
    // The quit of `app` returned; when it did quit, `app` (the copy taken at the click) is kept as closed.
    void finishQuit(const AppUsage& app, bool quit);

Q_SIGNALS:
    void quittingChanged();
    void closedChanged();

private:
    std::vector<AppUsage> m_closed;
    std::unordered_set<ProcessKey, ProcessKey::Hash> m_closedKeys;
    std::unordered_set<ProcessKey, ProcessKey::Hash> m_quitting;
};
