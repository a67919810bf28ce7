#pragma once

#include <QWidget>

class AdviceCard;
class BatteryAdvisor;
class BatteryStatusCard;
class Card;
class QLabel;
class ResultsCard;
class SystemMonitor;

// The battery page: the battery's state, what was just done with an undo per line, and the savings
// while on battery (or why there are none). Everything comes from the monitor and the advisor; the
// page updates in place when either changes.
class BatteryView final : public QWidget {
    Q_OBJECT

public:
    enum class State { waiting, noBattery, pluggedIn, onBattery };

    BatteryView(SystemMonitor& monitor, BatteryAdvisor& advisor, QWidget* parent = nullptr);

    [[nodiscard]] State state() const { return m_state; }
    // The blocks under the header, in the order they show (hidden ones left out).
    [[nodiscard]] QList<QWidget*> shownBlocks() const;

    [[nodiscard]] Card* messageCard() const { return m_messageCard; }
    [[nodiscard]] QLabel* messageLabel() const { return m_message; }
    [[nodiscard]] BatteryStatusCard* statusCard() const { return m_status; }
    [[nodiscard]] ResultsCard* resultsCard() const { return m_results; }
    [[nodiscard]] QWidget* pluggedInCard() const { return m_pluggedIn; }
    [[nodiscard]] AdviceCard* adviceCard() const { return m_advice; }
    [[nodiscard]] QLabel* footnote() const { return m_footnote; }

private:
    void refresh();

    SystemMonitor& m_monitor;
    BatteryAdvisor& m_advisor;
    State m_state = State::waiting;
    QList<QWidget*> m_blocks;
    Card* m_messageCard;
    QLabel* m_message;
    BatteryStatusCard* m_status;
    ResultsCard* m_results;
    QWidget* m_pluggedIn;
    AdviceCard* m_advice;
    QLabel* m_footnote;
};
