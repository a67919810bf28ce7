/*
 * Displays one step of a cleaning run as a row. The title and removal texts are labels made once
 * in the constructor, the icon and its dot are painted from the current step, and the status at
 * the right end is a widget that makeStatus replaces. setStep takes each new state of the step and
 * decides whether that widget has to change. statusText gives the same status in words, for the
 * accessible name.
 */
#include "Views/Disk/StepLine.h"

#include "Core/Format.h"
#include "Design/IconCircle.h"
#include "Design/StatusChip.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Disk/DiskColor.h"
#include "Views/Lighten/BusyChip.h"
#include "Views/Lighten/DoneChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Used for both the space the layout reserves and the icon painted into it, so the two stay in
// step.
constexpr int iconSize = 44;
constexpr qreal dotSize = 14;
constexpr qreal pendingOpacity = 0.55;

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    return TextLabel::make(text, font, color, parent);
}

} // namespace

StepLine::StepLine(const CleaningRun::Step& step, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(18, 12, 18, 12);
    m_row->setSpacing(12);
    // Keeps the left end free for the icon, which paintEvent draws there and is not a child
    // widget. The left margin of 18 has to match the x used in paintEvent.
    m_row->addSpacing(iconSize);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(label(step.category.title, Theme::sans(16, QFont::DemiBold), Theme::ink, this));
    texts->addWidget(label(removalLine(step.category), Theme::sans(13), Theme::inkSecondary, this));
    m_row->addLayout(texts);
    m_row->addStretch(1);
    m_row->addSpacing(8 - 12);
    // 44 + 24 = 68 leaves 12 above and below the icon, the same as the vertical margins.
    setMinimumHeight(iconSize + 24);
    makeStatus();
}

// Expects a step of the same category: the title and removal labels keep what the constructor gave
// them.
void StepLine::setStep(const CleaningRun::Step& step)
{
    // Compared before m_step is overwritten, or the difference would be lost.
    const bool grew = step.freed != m_step.freed;
    m_step = step;
    // The widget is replaced only for a new state or a new freed figure, so repeated updates with
    // neither keep the current one.
    if (m_shownState != step.state || grew)
        makeStatus();
    // The icon, dot and opacity come from m_step at paint time, so they need a repaint even when
    // the status widget stays.
    update();
}

// Mirrors the cases of makeStatus; a state added to one switch has to be added to the other.
QString StepLine::statusText() const
{
    switch (m_step.state) {
    case CleaningRun::Step::State::pending: return Format::disk(m_step.size());
    case CleaningRun::Step::State::running: return QStringLiteral("En cours");
    case CleaningRun::Step::State::done: return Format::disk(m_step.freed) + QLatin1Char(' ') + DoneChip::text();
    case CleaningRun::Step::State::partial: return partialText(m_step.freed, m_step.size());
    case CleaningRun::Step::State::stopped: return QStringLiteral("Arrêté");
    }
    return {};
}

void StepLine::makeStatus()
{
    if (m_status) {
        m_row->removeWidget(m_status);
        // Hidden at once, because deleteLater leaves it alive until the event loop runs and it
        // would overlap its successor.
        m_status->hide();
        m_status->deleteLater();
    }
    m_shownState = m_step.state;
    switch (m_step.state) {
    case CleaningRun::Step::State::pending:
        m_status = label(Format::disk(m_step.size()), Theme::numberFont(13.5), Theme::inkSecondary, this);
        break;
    case CleaningRun::Step::State::running: m_status = new BusyChip(QStringLiteral("En cours"), this); break;
    case CleaningRun::Step::State::done: {
        m_status = new QWidget(this);
        auto* row = new QHBoxLayout(m_status);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(label(Format::disk(m_step.freed), Theme::numberFont(13.5, QFont::DemiBold), Theme::ink, m_status));
        row->addWidget(new DoneChip(m_status));
        break;
    }
    case CleaningRun::Step::State::partial: {
        auto* chip = new StatusChip(partialText(m_step.freed, m_step.size()), Tone::warn, false, 13, this);
        chip->setToolTip(QStringLiteral("Certains fichiers étaient utilisés ou protégés par le système : ils ont été laissés."));
        m_status = chip;
        break;
    }
    case CleaningRun::Step::State::stopped:
        m_status = label(QStringLiteral("Arrêté"), Theme::sans(13.5), Theme::inkSecondary, this);
        break;
    }
    // Each case above assigns m_status. A state without a case would arrive here with the old
    // widget, already due for deletion.
    m_status->setObjectName(QStringLiteral("status"));
    m_row->addWidget(m_status, 0, Qt::AlignVCenter);
    setAccessibleName(m_step.category.title + QStringLiteral(", ") + statusText());
}

void StepLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fades only what this painter draws, the icon and the dot; the labels are separate widgets
    // and keep their full colour.
    painter.setOpacity(m_step.state == CleaningRun::Step::State::pending ? pendingOpacity : 1);
    const QRectF icon(18, (height() - iconSize) / 2.0, iconSize, iconSize);
    IconCircle::paint(painter, icon, m_step.category.symbol, 18, Theme::white(), Theme::ink, QFont::Normal);
    // The category's dot over the icon's bottom-right corner, its white ring inside its edge.
    const QRectF dot(icon.right() - dotSize + 2, icon.bottom() - dotSize + 2, dotSize, dotSize);
    painter.setPen(Qt::NoPen);
    // In a row 68 high the icon covers 18 to 62 across and the dot 50 to 64, so it sticks out by
    // 2. The coloured disc is inset by 2 on each side, 10 across, and the rest shows as the ring.
    painter.setBrush(Theme::white());
    painter.drawEllipse(dot);
    painter.setBrush(diskColor(m_step.category.id));
    painter.drawEllipse(dot.adjusted(2, 2, -2, -2));
}

QString StepLine::removalLine(const CleanCategory& category)
{
    switch (category.removal) {
    case CleanCategory::Removal::deleteNow:
        return category.id == CleanCategory::ID::mail ? QStringLiteral("Toujours disponibles dans vos e-mails")
                                                      : QStringLiteral("Recréés automatiquement si besoin");
    case CleanCategory::Removal::moveToTrash: return QStringLiteral("Mis à la corbeille, récupérables");
    case CleanCategory::Removal::deleteForever: return QStringLiteral("Supprimés définitivement");
    }
    return {};
}

// Shared by the chip and statusText, so both give the same figures.
QString StepLine::partialText(int64_t freed, int64_t size)
{
    return Format::disk(freed) + QStringLiteral(" sur ") + Format::disk(size);
}
