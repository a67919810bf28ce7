#pragma once

#include "Core/Tone.h"
#include "System/BatteryStatus.h"

#include <QWidget>

#include <optional>

class BatteryGauge;
class Card;
class QLabel;
class StatusChip;

// The wide card that opens the battery page: the charge as a ring, the power state and the autonomy,
// a chip while Low Power Mode is on, and the battery's health when the system reports it. A view of
// one battery status; it changes nothing.
class BatteryStatusCard final : public QWidget {
    Q_OBJECT

public:
    struct Verdict {
        QString text;
        Tone tone;
        bool operator==(const Verdict&) const = default;
    };

    explicit BatteryStatusCard(const BatteryStatus& battery, bool lowPowerOn, QWidget* parent = nullptr);

    // Updates the card in place.
    void setBattery(const BatteryStatus& battery, bool lowPowerOn);

    [[nodiscard]] static QString duration(int minutes);
    [[nodiscard]] static QString headline(const BatteryStatus& battery);
    [[nodiscard]] static QString subline(const BatteryStatus& battery);
    [[nodiscard]] static QString healthText(double health);
    [[nodiscard]] static Verdict verdict(const BatteryStatus& battery);

    [[nodiscard]] QWidget* gauge() const;
    [[nodiscard]] QLabel* headlineLabel() const { return m_headline; }
    [[nodiscard]] QLabel* sublineLabel() const { return m_subline; }
    [[nodiscard]] StatusChip* lowPowerChip() const { return m_lowPower; }
    // Null while the battery reports no health.
    [[nodiscard]] QWidget* healthColumn() const;
    [[nodiscard]] QLabel* healthLabel() const { return m_health; }
    [[nodiscard]] QLabel* cycleLabel() const { return m_cycles; }
    [[nodiscard]] StatusChip* verdictChip() const { return m_verdict; }

private:
    Card* m_card;
    BatteryGauge* m_gauge;
    QLabel* m_headline;
    QLabel* m_subline;
    QWidget* m_lowPowerRow;
    StatusChip* m_lowPower;
    QWidget* m_healthColumn;
    QLabel* m_health;
    QLabel* m_cycles;
    StatusChip* m_verdict;
};
