/*
 * Builds every block of the battery page once, then shows the ones that suit the present state.
 * Signals from the monitor and the advisor all lead to refresh(), which derives the state from the
 * latest snapshot, sets what is visible and passes the data to the cards. A message card stands in
 * for the rest while there is no snapshot or no battery. Since nothing is rebuilt, the cards keep
 * their widgets between updates.
 */
#include "Views/Battery/BatteryView.h"

#include "Stores/BatteryAdvisor.h"
#include "Design/Card.h"
#include "Design/IconCircle.h"
#include "Design/ScrollColumn.h"
#include "Design/SectionTitle.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "System/SystemMonitor.h"
#include "Views/Battery/AdviceCard.h"
#include "Views/Battery/BatteryStatusCard.h"
#include "Views/Battery/ResultsCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int messageHeight = 240;

// Returns a card without a parent; the page's column adopts it when the blocks are added.
QWidget* makePluggedInCard()
{
    auto* card = new Card(QMargins(22, 18, 20, 18), 26, Theme::glass);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new IconCircle(QStringLiteral("powerplug"), 48, 19, Theme::okSoft, Theme::okInk, QFont::Normal), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(TextLabel::make(QStringLiteral("Votre ordinateur est branché"), Theme::sans(18), Theme::ink));
    auto* detail = TextLabel::make(QStringLiteral("Rien à économiser pour l'instant. Les conseils apparaîtront dès que "
                                                  "l'ordinateur fonctionnera sur batterie."),
                                   Theme::sans(14.5), Theme::inkSecondary);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    card->content()->addLayout(row);
    return card;
}

} // namespace

// The status card starts with a default battery status, which refresh() keeps hidden until a real
// one arrives.
BatteryView::BatteryView(SystemMonitor& monitor, BatteryAdvisor& advisor, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_advisor(advisor)
    , m_messageCard(new Card(QMargins(22, 20, 22, 20), 26, Theme::glass))
    , m_message(TextLabel::make({}, Theme::sans(16), Theme::inkSecondary))
    , m_status(new BatteryStatusCard({}, false))
    , m_results(new ResultsCard(advisor))
    , m_pluggedIn(makePluggedInCard())
    , m_advice(new AdviceCard(advisor))
    , m_footnote(TextLabel::make(QStringLiteral("Sur batterie, Sorvel mesure moins souvent pour consommer encore moins."),
                                 Theme::sans(14), Theme::inkSecondary))
{
    QVBoxLayout* column = ScrollColumn::fill(this, 8, 20);
    column->setContentsMargins(4, 4, 4, 8);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new SectionTitle(QStringLiteral("Votre"), QStringLiteral("batterie"), 30));
    titles->addWidget(TextLabel::make(QStringLiteral("Des conseils simples pour tenir plus longtemps loin d'une prise."),
                                      Theme::sans(14.5), Theme::inkSecondary));
    column->addLayout(titles);

    m_message->setAlignment(Qt::AlignCenter);
    m_messageCard->setMinimumHeight(messageHeight);
    // The stretch lets the centred message fill the card's minimum height, so it sits in the
    // middle.
    m_messageCard->content()->addWidget(m_message, 1);
    m_footnote->setContentsMargins(8, 0, 0, 0);
    // This order is both the order on the page and the one shownBlocks() returns, so a new block
    // belongs here at its place.
    m_blocks = {m_messageCard, m_status, m_results, m_pluggedIn, m_advice, m_footnote};
    for (QWidget* block : m_blocks)
        column->addWidget(block);
    column->addStretch(1);

    connect(&m_monitor, &SystemMonitor::snapshotChanged, this, &BatteryView::refresh);
    connect(&m_advisor, &BatteryAdvisor::resultsChanged, this, &BatteryView::refresh);
    connect(&m_advisor, &BatteryAdvisor::factsChanged, this, &BatteryView::refresh);
    connect(&m_advisor, &BatteryAdvisor::lowPowerSupportedChanged, this, &BatteryView::refresh);
    // The first refresh gives a correct page without waiting for a signal, and follows the
    // addition of the blocks because it shows some of them.
    refresh();
}

// Relies on the explicit hidden flag, so it lists the blocks refresh() chose even if the page is
// not on screen.
QList<QWidget*> BatteryView::shownBlocks() const
{
    QList<QWidget*> shown;
    for (QWidget* block : m_blocks) {
        if (!block->isHidden())
            shown.append(block);
    }
    return shown;
}

// Recomputes everything from the current snapshot and advisor, so it can run at any signal and in
// any order. Plugged in with no results, for example, the page shows the status, the plugged-in
// card and the footnote.
void BatteryView::refresh()
{
    const std::optional<SystemSnapshot>& snapshot = m_monitor.snapshot();
    // The order of the tests matters: the battery may be read only once the snapshot is known to
    // exist, and its power source only once the battery is.
    if (!snapshot)
        m_state = State::waiting;
    else if (!snapshot->battery)
        m_state = State::noBattery;
    else
        m_state = snapshot->battery->onBattery ? State::onBattery : State::pluggedIn;

    const bool message = m_state == State::waiting || m_state == State::noBattery;
    m_messageCard->setVisible(message);
    m_message->setText(m_state == State::waiting ? QStringLiteral("Sorvel observe votre ordinateur…")
                                                 : QStringLiteral("Cet ordinateur n'a pas de batterie."));
    m_status->setVisible(!message);
    // Results stay on show after the computer is plugged in; they disappear only when the advisor
    // has none or a message takes over.
    m_results->setVisible(!message && !m_advisor.results().empty());
    m_pluggedIn->setVisible(m_state == State::pluggedIn);
    m_advice->setVisible(m_state == State::onBattery);
    m_footnote->setVisible(!message);
    // In both message states there is no battery to read, so this return must stay ahead of the
    // dereference below.
    if (message)
        return;
    m_status->setBattery(*snapshot->battery, m_advisor.isLowPowerModeEnabled());
    // Advice is worked out only on battery. Once plugged in, the hidden card keeps its last list
    // until the next refresh on battery replaces it.
    if (m_state == State::onBattery)
        m_advice->setAdvice(m_advisor.advice(*snapshot));
}
