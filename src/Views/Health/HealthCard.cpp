/*
 * Presents one health check as a glass card with an icon, title, headline, status chip, message
 * and, when there is something to do, a button. The constructor builds the fixed widgets and ends
 * in setCheck, which later updates them in place. The button is the exception: setCheck creates,
 * restyles or deletes it as the check requires. A click does not act by itself but emits
 * performRequested with the current action.
 */
#include "Views/Health/HealthCard.h"

#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/StatusChip.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Health/HealthScreenRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr qreal cardRadius = 26;
constexpr int padding = 18;

PillButtonStyle buttonStyle(HealthCheck::Status status)
{
    return {HealthScreenRules::primaryButton(status) ? PillButtonStyle::Kind::primary : PillButtonStyle::Kind::secondary,
            36, 13.5, false, 16};
}

} // namespace

HealthCard::HealthCard(const HealthCheck& check, bool canPerform, QWidget* parent)
    : GlassPanel(cardRadius, Theme::glass, true, parent)
    , m_check(check)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The headline and message wrap, so a narrower card has to be taller; this tells the parent
    // layout to ask for the height at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(12);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    const HealthScreenRules::StatusLook look = HealthScreenRules::look(check.status);
    m_icon = new IconCircle(HealthScreenRules::symbol(check.kind), 40, 17, look.circle, look.symbol, QFont::Normal, this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = TextLabel::make(check.title, Theme::sans(13), Theme::inkSecondary, this);
    m_headline = TextLabel::make(check.headline, Theme::numberFont(16, QFont::DemiBold), Theme::ink, this);
    m_headline->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_headline);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_chip = new StatusChip(look.chipText, look.tone, false, 12.5, this);
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    m_column->addLayout(row);

    m_message = TextLabel::make(check.message, Theme::sans(13.5), Theme::inkSecondary, this);
    m_message->setWordWrap(true);
    m_column->addWidget(m_message);
    // Comes last because it writes to the widgets created above; it also sets the accessible name
    // and adds the button, which the constructor does not do itself.
    setCheck(check, canPerform);
}

void HealthCard::setCheck(const HealthCheck& check, bool canPerform)
{
    // The button's click handler reads the action from this copy, so it has to follow each update.
    m_check = check;
    const HealthScreenRules::StatusLook look = HealthScreenRules::look(check.status);
    m_icon->setSystemName(HealthScreenRules::symbol(check.kind));
    m_icon->setColors(look.circle, look.symbol);
    m_title->setText(check.title);
    m_headline->setText(check.headline);
    m_chip->setText(look.chipText);
    m_chip->setTone(look.tone);
    m_message->setText(check.message);
    setAccessibleName(check.title + QStringLiteral(" : ") + check.headline);

    // A button that could do nothing is not drawn.
    const bool wantsButton = check.action && canPerform;
    // A check with an action but canPerform false ends up here too, losing a button it had before.
    if (!wantsButton && m_button) {
        delete m_button;
        // Cleared so that a later check that wants a button creates a new one.
        m_button = nullptr;
    } else if (wantsButton) {
        const QString label = HealthScreenRules::actionLabel(*check.action);
        if (!m_button) {
            m_button = new PillButton(buttonStyle(check.status), label, this);
            // Connected once, when the button is created. The handler looks up m_check at the time
            // of the click, so a reused button sends the latest action without being reconnected.
            connect(m_button, &QAbstractButton::clicked, this, [this] {
                if (m_check.action)
                    Q_EMIT performRequested(*m_check.action);
            });
            // Left alignment keeps the button at its own width instead of stretching it across the
            // card.
            m_column->addWidget(m_button, 0, Qt::AlignLeft);
        } else {
            // The status decides between the primary and secondary look, so a kept button may need
            // a new style as well as a new label.
            m_button->setStyle(buttonStyle(check.status));
            m_button->setText(label);
        }
    }
    // New texts or a changed button can alter the height the card needs, so the parent layout is
    // told to measure it again.
    updateGeometry();
}
