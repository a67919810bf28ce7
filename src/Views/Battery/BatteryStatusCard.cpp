/*
 * Turns one battery status into a ring, two lines of text, a low power chip and a health column.
 * setBattery() is the single way in: the constructor ends with it and later updates repeat it. The
 * wording comes from static functions that depend only on their arguments, so they can be called
 * without a card. Parts with nothing to report are hidden rather than removed.
 */
#include "Views/Battery/BatteryStatusCard.h"

#include "Design/BatteryGaugePainter.h"
#include "Design/Card.h"
#include "Core/Format.h"
#include "Design/StatusChip.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// The ring, hosted at its own size.
class BatteryGauge final : public QWidget {
public:
    explicit BatteryGauge(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        // The painter decides the size of the ring; fixing it here keeps the layout from
        // stretching or squeezing it.
        setFixedSize(m_painter.size().toSize());
    }
    void setValue(int percent, bool onBattery)
    {
        m_painter.setValue(percent, onBattery);
        // The painter only holds the new value, so a repaint has to be requested.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_painter.paint(painter, rect());
    }

private:
    BatteryGaugePainter m_painter;
};

namespace {

constexpr qreal chipFont = 12.5;

} // namespace

BatteryStatusCard::BatteryStatusCard(const BatteryStatus& battery, bool lowPowerOn, QWidget* parent)
    : QWidget(parent)
    , m_card(new Card(QMargins(24, 22, 24, 22), 26, Theme::glass))
    , m_gauge(new BatteryGauge)
    , m_headline(TextLabel::make({}, Theme::numberFont(26), Theme::ink))
    , m_subline(TextLabel::make({}, Theme::numberFont(15.5), Theme::inkSecondary))
    , m_lowPowerRow(new QWidget)
    , m_lowPower(new StatusChip(QStringLiteral("Mode Économie d'énergie activé"), Tone::ok, false, chipFont))
    , m_healthColumn(new QWidget)
    , m_health(TextLabel::make({}, Theme::numberFont(16), Theme::ink))
    , m_cycles(TextLabel::make({}, Theme::numberFont(13.5), Theme::inkSecondary))
    , m_verdict(new StatusChip({}, Tone::ok, false, chipFont))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addWidget(m_gauge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(m_headline);
    texts->addWidget(m_subline);
    // The chip sits in a wrapper that carries the 4 px top margin, so hiding the wrapper removes
    // the margin along with the chip.
    auto* chipRow = new QVBoxLayout(m_lowPowerRow);
    chipRow->setContentsMargins(0, 4, 0, 0);
    chipRow->addWidget(m_lowPower, 0, Qt::AlignLeft);
    texts->addWidget(m_lowPowerRow);
    row->addLayout(texts);
    // The stretch pushes the health column to the right edge; the fixed 12 after it keeps a gap
    // when the card is narrow.
    row->addStretch(1);
    row->addSpacing(12);

    auto* health = new QVBoxLayout(m_healthColumn);
    health->setContentsMargins(0, 0, 0, 0);
    health->setSpacing(6);
    health->addWidget(TextLabel::make(QStringLiteral("État de la batterie"), Theme::sans(13.5), Theme::inkSecondary), 0,
                      Qt::AlignRight);
    health->addWidget(m_health, 0, Qt::AlignRight);
    auto* verdictRow = new QHBoxLayout;
    verdictRow->setSpacing(8);
    verdictRow->addStretch(1);
    verdictRow->addWidget(m_cycles, 0, Qt::AlignVCenter);
    verdictRow->addWidget(m_verdict, 0, Qt::AlignVCenter);
    health->addLayout(verdictRow);
    row->addWidget(m_healthColumn, 0, Qt::AlignVCenter);
    m_card->content()->addLayout(row);

    // Comes after the row has joined the card, since it shows and hides widgets that need their
    // parent by then.
    setBattery(battery, lowPowerOn);
}

QWidget* BatteryStatusCard::gauge() const
{
    return m_gauge;
}

// Follows the explicit hidden flag set by setBattery(), so the answer is the same before the
// window is shown.
QWidget* BatteryStatusCard::healthColumn() const
{
    return m_healthColumn->isHidden() ? nullptr : m_healthColumn;
}

void BatteryStatusCard::setBattery(const BatteryStatus& battery, bool lowPowerOn)
{
    m_gauge->setValue(battery.percent, battery.onBattery);
    m_headline->setText(headline(battery));
    m_subline->setText(subline(battery));
    m_lowPowerRow->setVisible(lowPowerOn);
    m_healthColumn->setVisible(battery.health.has_value());
    // Without a health value the column is hidden and its labels keep their former texts, so those
    // must not be read as current.
    if (battery.health) {
        m_health->setText(healthText(*battery.health));
        // The cycle count may be absent even when health is known; then its label alone is hidden
        // and emptied, and the verdict stays.
        m_cycles->setVisible(battery.cycleCount.has_value());
        m_cycles->setText(battery.cycleCount ? QString::number(*battery.cycleCount) + QStringLiteral(" cycles") : QString());
        const Verdict v = verdict(battery);
        m_verdict->setText(v.text);
        m_verdict->setTone(v.tone);
    }
}

QString BatteryStatusCard::duration(int minutes)
{
    return Format::minutes(minutes);
}

// Being on battery is tested first, so isCharging matters only on mains power. A charging battery
// at 80 gives "En charge · 80 %", with a no-break space before the sign.
QString BatteryStatusCard::headline(const BatteryStatus& battery)
{
    const QString prefix = battery.onBattery    ? QStringLiteral("Sur batterie · ")
                           : battery.isCharging ? QStringLiteral("En charge · ")
                                                : QStringLiteral("Branché · ");
    return prefix + QString::number(battery.percent) + Format::nbsp + QStringLiteral("%");
}

// On mains power any remaining time is ignored. On battery, an absent time means it is still being
// worked out, whereas a value of 0 counts as known and is shown.
QString BatteryStatusCard::subline(const BatteryStatus& battery)
{
    if (!battery.onBattery)
        return QStringLiteral("L'ordinateur est alimenté par le secteur.");
    if (!battery.minutesRemaining)
        return QStringLiteral("Le système calcule l'autonomie restante…");
    return QStringLiteral("Environ ") + duration(*battery.minutesRemaining) + QStringLiteral(" d'autonomie");
}

// Takes a fraction, not a percentage: 0.874 becomes 87.4, rounds to 87 and is written without
// decimals.
QString BatteryStatusCard::healthText(double health)
{
    return Format::decimal(std::round(health * 100), 0) + Format::nbsp + QStringLiteral("% de sa capacité d'origine");
}

// A service recommendation outranks the capacity, so a battery at 0.95 can still be marked for
// repair. Otherwise the unrounded fraction decides, limits included: 0.8 is "Bonne", 0.6 is "Usée"
// and 0.59 is "À faire vérifier".
BatteryStatusCard::Verdict BatteryStatusCard::verdict(const BatteryStatus& battery)
{
    if (battery.condition == BatteryCondition::serviceRecommended)
        return {QStringLiteral("Réparation recommandée"), Tone::warn};
    // A missing health counts as 0 and gives the lowest verdict; setBattery() avoids this by
    // asking only when health is present.
    const double health = battery.health.value_or(0);
    if (health >= 0.8)
        return {QStringLiteral("Bonne"), Tone::ok};
    if (health >= 0.6)
        return {QStringLiteral("Usée"), Tone::warn};
    return {QStringLiteral("À faire vérifier"), Tone::warn};
}
