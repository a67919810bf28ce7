/*
 * Builds and keeps up to date the glass card for one step. Three static functions turn a step into
 * its result text, its note and the kind of trailing control; the constructor and setStep() both
 * draw on them, so a new tile and an updated one agree. The layout is chosen once, at
 * construction, while showTrailing() swaps the control when its kind changes. showReopening() then
 * sets whether the reopen button is enabled, and also runs when the session signals a change for
 * this step's id. The icon is no child widget: paintEvent() draws it over the glass, around an
 * empty frame that only holds its place.
 */
#include "Views/Lighten/DoneTile.h"

#include "Stores/LightenSession.h"
#include "Design/CapsuleChip.h"
#include "Design/ClampedText.h"
#include "Design/FittedText.h"
#include "Core/Format.h"
#include "Design/IconShadow.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "Views/Lighten/StepIcon.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int padding = 16;
// Used both for the minimum width and for the drawing, so the layout cannot squeeze the line below
// what the text is allowed to shrink to.
constexpr qreal resultFloor = 0.8;

QFont resultFont()
{
    QFont font = Theme::numberFont(20, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    return font;
}

const PillButtonStyle& actionStyle()
{
    static const PillButtonStyle style{PillButtonStyle::Kind::secondary, 38, 14, false, 18.0};
    return style;
}

// Height 38 and the 14 pt demi-bold font repeat figures of actionStyle(); change them together if
// the chip is to keep matching the button it replaces.
CapsuleChip::Style undoneStyle()
{
    CapsuleChip::Style style;
    style.fill = Theme::control;
    style.ink = Theme::inkTertiary;
    style.font = Theme::sans(14, QFont::DemiBold);
    style.height = 38;
    style.leadingPadding = 16;
    style.trailingPadding = 16;
    return style;
}

// The result figure: one line that shrinks to 0.8 of its size before it gives up any width.
class ResultLine final : public QWidget {
public:
    ResultLine(const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
    {
        // The height stays at the hint, while the width may shrink as far as minimumSizeHint().
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAccessibleName(text);
    }
    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        setAccessibleName(text);
        // The hints are computed from the text, so the layout has to ask for them again; the
        // repaint is requested separately because the size may come out unchanged.
        updateGeometry();
        update();
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetricsF metrics(resultFont());
        // Rounded up so that a fractional advance keeps its last pixel: 83.2 becomes 84.
        return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
    }
    [[nodiscard]] QSize minimumSizeHint() const override
    {
        const QSize full = sizeHint();
        // Only the width gives way: a full width of 84 gives 67.2, rounded up to 68.
        return {int(std::ceil(full.width() * resultFloor)), full.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        FittedText::draw(painter, QRectF(rect()), m_text, resultFont(), resultFloor, Qt::AlignLeft, Theme::ink);
    }

private:
    QString m_text;
};

// The icon's 46 pt frame; the 54 pt icon and its shadow are drawn by the tile, over it.
QWidget* makeIconFrame(QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setFixedSize(int(DoneTile::iconFrame), int(DoneTile::iconFrame));
    return frame;
}

} // namespace

// A reopened app keeps the figure it had when closed. Steps still pending or running read the same
// as refused ones, since none of them ended in a closed app.
QString DoneTile::resultText(const LightenStep& step)
{
    using State = LightenStep::State;
    switch (step.state) {
    case State::waiting: return QStringLiteral("En attente");
    case State::done:
    case State::reopened: return Format::memory(step.memory) + QStringLiteral(" libérés");
    case State::pending:
    case State::running:
    case State::refused: return QStringLiteral("Non fermé");
    }
    return {};
}

// Reopened and done steps get their wording here; every other state falls through to the step's
// own note.
QString DoneTile::note(const LightenStep& step)
{
    if (step.state == LightenStep::State::reopened)
        return QStringLiteral("Rouvert à votre demande");
    if (step.state == LightenStep::State::done) {
        // The optional is tested before it is read, and a duration exactly at the threshold
        // already counts as unused.
        if (step.idleFor && *step.idleFor >= LightenStep::idleThreshold)
            return QStringLiteral("Inutilisé depuis ") + Format::duration(*step.idleFor);
        return QStringLiteral("Quitté normalement");
    }
    return step.note();
}

DoneTile::Trailing DoneTile::trailing(const LightenStep& step)
{
    switch (step.state) {
    case LightenStep::State::waiting: return Trailing::show;
    // A closed app without a bundleURL gets no button at all rather than a disabled one.
    case LightenStep::State::done: return step.bundleURL ? Trailing::reopen : Trailing::none;
    case LightenStep::State::reopened: return Trailing::undone;
    default: return Trailing::none;
    }
}

// The session is held by reference and must outlive the tile. The inline choice is final: passing
// from one line to two means building another tile.
DoneTile::DoneTile(const LightenStep& step, bool isInline, LightenSession& session, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
    , m_step(step)
    , m_inline(isInline)
    , m_session(session)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* identity = new QHBoxLayout;
    identity->setSpacing(10);
    m_icon = makeIconFrame(this);
    identity->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = new ClampedText(step.name, Theme::sans(16, QFont::DemiBold), Theme::ink, 1, this);
    m_note = new ClampedText(note(step), Theme::sans(13), Theme::inkSecondary, 2, this);
    texts->addWidget(m_name);
    texts->addWidget(m_note);
    identity->addLayout(texts, 1);

    m_result = new ResultLine(resultText(step), this);
    m_trailingRow = new QHBoxLayout;
    m_trailingRow->setContentsMargins(0, 0, 0, 0);
    m_trailingRow->setSpacing(0);

    if (m_inline) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(padding, padding, padding, padding);
        row->setSpacing(14);
        row->addLayout(identity, 1);
        row->addSpacing(8);
        row->addWidget(m_result, 0, Qt::AlignVCenter);
        row->addLayout(m_trailingRow);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(padding, padding, padding, padding);
        column->setSpacing(14);
        column->addLayout(identity);
        // Takes up the spare height, so the result and the action stay at the bottom when the tile
        // is taller than its content.
        column->addStretch(1);
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(10);
        // The stretch gives the result the spare width, which pushes the trailing control to the
        // right edge.
        bottom->addWidget(m_result, 1, Qt::AlignVCenter);
        bottom->addSpacing(4);
        bottom->addLayout(m_trailingRow);
        column->addLayout(bottom);
    }
    // Each tile hears the signal for any step, hence the id test. It reads m_step when the signal
    // arrives, so it follows a later setStep(), and the connection ends with the tile.
    connect(&m_session, &LightenSession::reopeningChanged, this, [this](int32_t id) {
        if (id == m_step.id)
            showReopening();
    });
    showTrailing();
}

qreal DoneTile::opacity() const
{
    return m_dim ? m_dim->opacity() : 1.0;
}

QRectF DoneTile::iconRect() const
{
    return QRectF(m_icon->geometry());
}

// m_step is replaced first because showTrailing() and the button handlers read it.
void DoneTile::setStep(const LightenStep& step)
{
    m_step = step;
    m_name->setText(step.name);
    m_note->setText(note(step));
    // The member is a plain QWidget pointer because ResultLine is local to this source file; the
    // constructor never stores anything else in it.
    static_cast<ResultLine*>(m_result)->setText(resultText(step));
    showTrailing();
    // The icon is painted by the tile itself, so no child's update would refresh it.
    update();
}

void DoneTile::showTrailing()
{
    const Trailing now = trailing(m_step);
    // Keeping the same control avoids replacing a button under the pointer. The dimming needs no
    // check on this path: the undone kind and the reopened state go together, so an unchanged kind
    // means unchanged opacity. A new tile with nothing to show also leaves here, as m_shown starts
    // at none.
    if (now == m_shown && (m_trailing || now == Trailing::none)) {
        showReopening();
        return;
    }
    if (m_trailing) {
        // Hidden at once so that the old control does not sit beside the new one until its
        // deferred deletion.
        m_trailing->hide();
        m_trailing->deleteLater(); // a press may still be under way inside it
    }
    // All three are cleared because m_action or m_undone points to the same widget as m_trailing.
    m_trailing = nullptr;
    m_action = nullptr;
    m_undone = nullptr;
    m_shown = now;
    switch (now) {
    case Trailing::show:
        m_trailing = m_action = new PillButton(actionStyle(), QStringLiteral("Afficher"), this);
        m_action->setToolTip(QStringLiteral("Affiche ") + m_step.name
                             + QStringLiteral(", qui attend peut-être que vous enregistriez un document"));
        // The handler reads m_step at click time, so a button kept across updates acts on the
        // latest copy of the step.
        connect(m_action, &QAbstractButton::clicked, this, [this] { m_session.show(m_step); });
        break;
    case Trailing::reopen:
        m_trailing = m_action = new PillButton(actionStyle(), QStringLiteral("Rouvrir"), this);
        m_action->setToolTip(QStringLiteral("Rouvre ") + m_step.name);
        connect(m_action, &QAbstractButton::clicked, this, [this] { m_session.reopen(m_step); });
        break;
    case Trailing::undone: m_trailing = m_undone = new CapsuleChip(undoneStyle(), QStringLiteral("Annulé"), this); break;
    case Trailing::none: break;
    }
    if (m_trailing) {
        m_trailing->setAccessibleName(m_action ? m_action->text() : QStringLiteral("Annulé"));
        m_trailingRow->addWidget(m_trailing, 0, Qt::AlignVCenter);
        // A child created after its parent is on screen stays hidden until it is shown.
        m_trailing->show();
    }
    // A freshly made reopen button has to pick up a launch that is already under way.
    showReopening();

    const bool dimmed = m_step.state == LightenStep::State::reopened;
    if (dimmed && !m_dim) {
        // The effect covers the whole tile, its children included. The widget takes ownership of
        // it, and m_dim only remembers that it is there.
        m_dim = new QGraphicsOpacityEffect(this);
        m_dim->setOpacity(Theme::reopenedTileOpacity);
        setGraphicsEffect(m_dim);
    } else if (!dimmed && m_dim) {
        setGraphicsEffect(nullptr); // deletes the effect
        m_dim = nullptr;
    }
}

void DoneTile::showReopening()
{
    // Asks the session rather than tracking launches here; the "Afficher" button is left alone.
    if (m_action && m_shown == Trailing::reopen)
        m_action->setEnabled(!m_session.isReopening(m_step.id));
}

void DoneTile::paintEvent(QPaintEvent* event)
{
    // The glass goes first, or it would cover the icon.
    GlassPanel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 54 pt icon overflows its 46 pt frame, centred on it.
    QRectF icon(0, 0, iconSize, iconSize);
    // With the left padding of 16, the frame spans x 16 to 62 and its centre is 39, so the icon
    // spans 12 to 66: 4 pt over on each side, still inside the padding.
    icon.moveCenter(iconRect().center());
    IconShadow::paint(painter, icon, m_step.icon, AppIconView::Placeholder::app, IconShadow::card, IconShadow::card.offset);
    StepIcon::paint(painter, icon, m_step.icon);
}
