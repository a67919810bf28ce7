/*
 * Lays out one step as an icon painted by hand, two lines of text and a status widget at the right
 * end. setStep stores the newer copy, rewrites the texts and calls makeStatus only if the state
 * differs from the one last shown, so a button being pressed survives other updates. makeStatus
 * swaps the widget, and paintEvent draws the icon from m_step in the room the layout leaves free.
 */
#include "Views/Lighten/StepRow.h"

#include "Stores/LightenSession.h"
#include "Design/ClampedText.h"
#include "Design/IconShadow.h"
#include "Design/PillButton.h"
#include "Design/StatusChip.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Lighten/BusyChip.h"
#include "Views/Lighten/DoneChip.h"
#include "Views/Lighten/LightenStage.h"
#include "Views/Lighten/StepIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int horizontalPadding = 18;
constexpr int verticalPadding = 12;
constexpr qreal plainSize = 13.5;

const PillButtonStyle& showStyle()
{
    static const PillButtonStyle style{PillButtonStyle::Kind::secondary, 34, 13.5, false, 14.0};
    return style;
}

QString titleOf(const LightenStep& step)
{
    return QStringLiteral("Quitter ") + step.name;
}

} // namespace

QString StepRow::statusText(LightenStep::State state)
{
    using State = LightenStep::State;
    switch (state) {
    case State::pending: return QStringLiteral("En attente");
    case State::running: return QStringLiteral("En cours");
    case State::waiting: return QStringLiteral("Attend votre réponse");
    case State::done: return DoneChip::text();
    case State::refused: return QStringLiteral("Non fermé");
    case State::reopened: return QStringLiteral("Rouvert");
    }
    return {};
}

StepRow::StepRow(const LightenStep& step, LightenSession& session, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_session(session)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    m_row->setSpacing(12);
    // The painted icon's frame; a spacer takes none of the row's spacing, so it is counted here.
    m_row->addSpacing(int(iconFrame) + m_row->spacing());
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new ClampedText(titleOf(step), Theme::sans(16, QFont::DemiBold), Theme::ink, 1, this);
    m_note = new ClampedText(step.note(), Theme::sans(13), Theme::inkSecondary, 1, this);
    texts->addWidget(m_title);
    texts->addWidget(m_note);
    m_row->addLayout(texts, 1);
    m_row->addSpacing(8);
    // The spacer above reserves width only, so the height the icon needs is set here: 44 + 2 * 12
    // = 68 px.
    setMinimumHeight(int(iconFrame) + 2 * verticalPadding);
    makeStatus();
}

void StepRow::setStep(const LightenStep& step)
{
    // Stored first, because makeStatus and the next paint read m_step.
    m_step = step;
    m_title->setText(titleOf(step));
    m_note->setText(step.note());
    if (m_shownState != step.state)
        makeStatus();
    update();
}

QRectF StepRow::iconRect() const
{
    // Centred vertically: in a 68 px row the frame starts at 12.
    return {qreal(horizontalPadding), (height() - iconFrame) / 2, iconFrame, iconFrame};
}

void StepRow::makeStatus()
{
    using State = LightenStep::State;
    if (m_status) {
        m_row->removeWidget(m_status);
        // Hidden at once, or the old status would stay on screen with the new one until the event
        // loop deletes it.
        m_status->hide();
        m_status->deleteLater(); // a press may still be under way inside it
    }
    // The button was a child of the old status; clearing the pointer keeps showButton from
    // returning one about to be deleted.
    m_show = nullptr;
    m_shownState = m_step.state;
    switch (m_step.state) {
    case State::running: m_status = new BusyChip(statusText(State::running), this); break;
    case State::done: m_status = new DoneChip(this); break;
    case State::waiting: {
        m_status = new QWidget(this);
        auto* row = new QHBoxLayout(m_status);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new StatusChip(statusText(State::waiting), Tone::warn, false, 13, m_status));
        m_show = new PillButton(showStyle(), QStringLiteral("Afficher"), m_status);
        // m_step is read at the click, so the session gets the newest copy, not the one present
        // when the button was made.
        connect(m_show, &QAbstractButton::clicked, this, [this] { m_session.show(m_step); });
        row->addWidget(m_show);
        break;
    }
    case State::pending:
    case State::refused:
    case State::reopened:
        m_status = TextLabel::make(statusText(m_step.state), Theme::sans(plainSize), Theme::inkSecondary, this);
        break;
    }
    m_status->setObjectName(QStringLiteral("status"));
    m_row->addWidget(m_status, 0, Qt::AlignVCenter);
    // The row may be visible already, and a child added then does not appear by itself.
    m_status->show();
    setAccessibleName(titleOf(m_step) + QStringLiteral(", ") + statusText(m_step.state));
}

void StepRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before both draws, so the shadow fades with the icon.
    painter.setOpacity(m_step.state == LightenStep::State::pending ? Theme::waitingIconOpacity : 1);
    // The 50 pt icon overflows its 44 pt frame, centred on it.
    QRectF icon(0, 0, iconSize, iconSize);
    // 3 px more on each side: a frame at (18, 12) puts the icon at (15, 9).
    icon.moveCenter(iconRect().center());
    IconShadow::paint(painter, icon, m_step.icon, AppIconView::Placeholder::app, IconShadow::card, IconShadow::card.offset);
    StepIcon::paint(painter, icon, m_step.icon);
}
