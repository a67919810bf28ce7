/*
 * Shows the battery strip from a stored copy of the latest snapshot, so a signal from the advisor
 * can redraw it without a new snapshot. setSnapshot and both advisor signals end in refresh, which
 * fills the icon, texts and buttons and then settles visibility. When visibility flips it emits
 * shownChanged, so the owner can lay out again. Both buttons lead to the battery screen.
 */
#include "Views/Home/HomeBatteryCard.h"

#include "Stores/BatteryAdvisor.h"
#include "Stores/Router.h"
#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Battery/BatteryStatusCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

HomeBatteryCard::HomeBatteryCard(BatteryAdvisor& advisor, Router& router, QWidget* parent)
    : QWidget(parent)
    , m_advisor(advisor)
    , m_router(router)
    , m_circle(new IconCircle(QStringLiteral("battery.100"), 52, 20, Theme::okSoft, Theme::okInk, QFont::Normal))
    , m_first(TextLabel::make({}, Theme::numberFont(20), Theme::ink))
    , m_second(TextLabel::make({}, Theme::numberFont(15), Theme::inkSecondary))
    , m_see(new PillButton({PillButtonStyle::Kind::muted, 46, 15.5, false, 20.0}, QStringLiteral("Voir les conseils")))
    , m_save(new PillButton({PillButtonStyle::Kind::primary, 46, 15.5, false, 22.0}, QStringLiteral("Économiser la batterie")))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_second->setWordWrap(true); // a narrow page wraps the autonomy and the count rather than cut them
    m_save->setSymbol({QStringLiteral("bolt"), 14, QFont::Medium, 8});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(16);
    row->addWidget(m_circle, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_first);
    texts->addWidget(m_second);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    row->addWidget(m_see, 0, Qt::AlignVCenter);
    row->addWidget(m_save, 0, Qt::AlignVCenter);

    connect(m_see, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::battery); });
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        // Every advice ticked again; applying stays the battery page's.
        m_advisor.clearDeselected();
        m_router.setScreen(Screen::battery);
    });
    connect(&m_advisor, &BatteryAdvisor::factsChanged, this, &HomeBatteryCard::refresh);
    connect(&m_advisor, &BatteryAdvisor::lowPowerSupportedChanged, this, &HomeBatteryCard::refresh);
    // Hidden explicitly, so showing the parent later does not bring the card up: only refresh
    // does, once a snapshot runs on battery.
    setVisible(false);
}

bool HomeBatteryCard::shows(const SystemSnapshot& snapshot)
{
    return snapshot.battery && snapshot.battery->onBattery;
}

QString HomeBatteryCard::firstLine(const BatteryStatus& battery)
{
    return QStringLiteral("Sur batterie · ") + QString::number(battery.percent) + Format::nbsp + QStringLiteral("%");
}

QString HomeBatteryCard::secondLine(const BatteryStatus& battery, int adviceCount)
{
    QStringList parts;
    // Without an estimate this part is left out, and join then returns the advice part alone, with
    // no separator.
    if (battery.minutesRemaining)
        parts.append(QStringLiteral("Environ ") + BatteryStatusCard::duration(*battery.minutesRemaining)
                     + QStringLiteral(" d'autonomie"));
    // 0 reads "Votre ordinateur est déjà économe", 1 reads "1 conseil pour tenir plus longtemps",
    // 3 reads "3 conseils pour tenir plus longtemps".
    if (adviceCount < 1)
        parts.append(QStringLiteral("Votre ordinateur est déjà économe"));
    else
        parts.append(QString::number(adviceCount) + QStringLiteral(" conseil") + (adviceCount == 1 ? QString() : QStringLiteral("s"))
                     + QStringLiteral(" pour tenir plus longtemps"));
    return parts.join(QStringLiteral(" · "));
}

void HomeBatteryCard::setSnapshot(const SystemSnapshot& snapshot)
{
    m_snapshot = snapshot;
    refresh();
}

void HomeBatteryCard::refresh()
{
    // The advisor can signal before the first setSnapshot; m_snapshot is then empty and the card
    // stays hidden.
    const bool shown = m_snapshot && shows(*m_snapshot);
    if (shown) {
        const BatteryStatus& battery = *m_snapshot->battery;
        // The limit is inclusive: 20 takes the warning colours, 21 the calm ones.
        const bool low = battery.percent <= 20;
        m_circle->setColors(low ? Theme::warn : Theme::okSoft, low ? Theme::white() : Theme::okInk);
        const int count = int(m_advisor.advice(*m_snapshot).size());
        m_first->setText(firstLine(battery));
        m_second->setText(secondLine(battery, count));
        m_save->setVisible(count >= 1);
    }
    // isHidden reads the card's own flag, whereas isVisible would also be false under a hidden
    // page and report changes that did not happen. The texts are set before this point, so a
    // listener that measures the card on shownChanged gets the height of the new content.
    if (shown != !isHidden()) {
        setVisible(shown);
        Q_EMIT shownChanged();
    }
}

int HomeBatteryCard::heightForWidth(int width) const
{
    // A box layout answers -1 when none of its items depends on width; the size hint's height then
    // stands in.
    return layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : layout()->sizeHint().height();
}

void HomeBatteryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), radius), Theme::surface);
}
