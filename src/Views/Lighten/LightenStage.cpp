/*
 * Paints the apps, their chips and the freed total around the orb, in fixed canvas coordinates.
 * The setters store what to draw, and all but the centre's ask for a repaint only when the picture
 * would change. paintStage() then draws the centre, the steps and the freed chip in that order.
 * Chip texts and rectangles come from static functions that the painting itself uses, so the
 * places they report are the places drawn.
 */
#include "Views/Lighten/LightenStage.h"

#include "Core/Format.h"
#include "Design/IconShadow.h"
#include "Design/LogoMark.h"
#include "Design/Theme.h"
#include "Design/StageCanvas.h"
#include "Views/Lighten/StepIcon.h"

#include <QPainter>


namespace {

// The true minus sign, U+2212, not the keyboard hyphen.
const QChar minusSign(0x2212);

// An empty symbol gives an empty leading part. Measuring and painting both go through here, so a
// chip's size matches what is drawn in it.
FloatingChip::Leading chipLeading(const LightenStage::StepChip& chip)
{
    if (chip.symbol.isEmpty())
        return {};
    return FloatingChip::symbol(chip.symbol, LightenStage::chipSymbolSize, chip.ink, chip.symbolWeight);
}

FloatingChip::Leading freedLeading()
{
    return LogoMark::leading(16, 18, Theme::ink);
}

// Only x may be adjusted; y is the spot's own. In the first spot a chip starts at 148 and must end
// by 238, so up to 90 fits as it stands, and spotX() receives the width to place wider ones.
QRectF onCanvas(QPointF spot, qreal maxRight, QSizeF size)
{
    return {QPointF(StageCanvas::spotX(spot.x(), maxRight, size.width()), spot.y()), size};
}

// The same step drawn the same way.
bool sameLook(const LightenStep& a, const LightenStep& b)
{
    // The cache key identifies the icon's content without comparing pixels. The name is left out
    // because the stage does not draw it.
    return a.id == b.id && a.state == b.state && a.memory == b.memory && a.icon.cacheKey() == b.icon.cacheKey();
}

} // namespace

// Entry i belongs to the i-th step, and setSteps() keeps no more steps than there are entries.
// Tilts are in degrees, positive clockwise.
const std::array<LightenStage::Spot, 3>& LightenStage::spots()
{
    static const std::array<Spot, 3> table = {{
        {QPointF(92, 22), 84, -10, QPointF(148, 92), 238},
        {QPointF(512, 14), 78, 9, QPointF(560, 80), 676},
        {QPointF(36, 132), 64, 7, QPointF(84, 182), 300},
    }};
    return table;
}

LightenStage::StepChip LightenStage::stepChip(const LightenStep& step, bool first)
{
    using State = LightenStep::State;
    switch (step.state) {
    case State::pending: return {QStringLiteral("En attente"), Theme::inkSecondary, {}, QFont::Normal};
    case State::running: return {QStringLiteral("En cours…"), Theme::violetInk, {}, QFont::Normal};
    case State::waiting: return {QStringLiteral("Attend votre réponse"), Theme::warnInk, {}, QFont::Normal};
    case State::done:
        // Only the first app shows the memory it gave back; the others just say they quit.
        return {first ? QString(minusSign) + Format::memory(step.memory) : QStringLiteral("Quitté"), Theme::okInk,
                QStringLiteral("checkmark"), QFont::ExtraBold};
    case State::refused: return {QStringLiteral("Non fermé"), Theme::inkSecondary, {}, QFont::Normal};
    case State::reopened:
        return {QStringLiteral("Rouvert"), Theme::inkSecondary, QStringLiteral("arrow.uturn.backward"), QFont::Bold};
    }
    return {};
}

QString LightenStage::freedText(uint64_t freed)
{
    return Format::memory(freed) + QStringLiteral(" libérés");
}

QRectF LightenStage::stepChipRect(const LightenStep& step, size_t spot)
{
    const StepChip chip = stepChip(step, spot == 0);
    // at() throws for a spot of 3 or more instead of reading past the table.
    const Spot& where = spots().at(spot);
    return onCanvas(where.chip, where.maxRight, FloatingChip::chipSize(chip.text, FloatingChip::Size::small, chipLeading(chip)));
}

QRectF LightenStage::freedChipRect(uint64_t freed)
{
    return onCanvas(freedSpot, freedMaxRight, FloatingChip::chipSize(freedText(freed), FloatingChip::Size::large, freedLeading()));
}

qreal LightenStage::iconOpacity(LightenStep::State state)
{
    // Apps not yet handled and apps opened again are both dimmed; waiting and refused ones stay at
    // full strength.
    return state == LightenStep::State::pending || state == LightenStep::State::reopened ? Theme::waitingIconOpacity : 1;
}

LightenStage::LightenStage(QWidget* parent)
    : OrbStageCanvas(parent)
{
    // Clicks pass to whatever lies beneath the stage.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    orbLook().glow = OrbPainter::Glow::cool;
    orbLook().warm = false;
    setProgress(std::nullopt);
}

void LightenStage::setSteps(const std::vector<LightenStep>& steps)
{
    // The count is capped by both lists: two steps give two, five give three.
    std::vector<LightenStep> first(steps.begin(), steps.begin() + std::min<size_t>(steps.size(), spots().size()));
    bool same = first.size() == m_placed.size();
    for (size_t i = 0; same && i < first.size(); ++i)
        same = sameLook(first[i], m_placed[i]);
    // Stored even when the look is the same, so placed() returns current data in the fields that
    // are not drawn. The move must follow the comparison, which still reads both lists.
    m_placed = std::move(first);
    if (!same)
        update();
}

void LightenStage::setFreed(uint64_t freed)
{
    if (freed == m_freed)
        return;
    m_freed = freed;
    update();
}

void LightenStage::setProgress(std::optional<double> progress)
{
    const double value = progress.value_or(0);
    std::optional<std::vector<OrbPainter::Segment>> segments;
    // An empty list is not the same as no list: it asks for a ring with no arc, while no list
    // leaves the arc to the progress value. A progress of 0 and a missing one share the value 0,
    // which is why the test below compares the segments too.
    if (!progress)
        segments = std::vector<OrbPainter::Segment>{};
    OrbPainter& orb = orbLook();
    if (value == orb.progress && segments == orb.segments)
        return;
    orb.progress = value;
    orb.segments = std::move(segments);
    update();
}

// The centre is a callable and cannot be compared with the previous one, so this setter always
// repaints.
void LightenStage::setCentre(Centre centre)
{
    m_centre = std::move(centre);
    update();
}

QStringList LightenStage::chipTexts() const
{
    QStringList texts;
    for (size_t i = 0; i < m_placed.size(); ++i)
        texts << stepChip(m_placed[i], i == 0).text;
    if (m_freed > 0)
        texts << freedText(m_freed);
    return texts;
}

void LightenStage::paintStage(QPainter& painter, const QRectF& orb)
{
    if (m_centre)
        m_centre(painter, orb);

    for (size_t i = 0; i < m_placed.size(); ++i) {
        const LightenStep& step = m_placed[i];
        const Spot& spot = spots()[i];
        const QRectF icon(spot.icon, QSizeF(spot.size, spot.size));
        // Centred on the origin because rotate() turns about it: a side of 84 runs from -42 to 42.
        const QRectF local(-spot.size / 2, -spot.size / 2, spot.size, spot.size);
        painter.save();
        // Applies to the shadow and the icon alike, until restore().
        painter.setOpacity(iconOpacity(step.state));
        // The shadow falls straight down from the tilted icon: turned with it, moved in canvas space.
        painter.translate(icon.center() + IconShadow::stage.offset);
        painter.rotate(spot.rotation);
        IconShadow::paint(painter, local, step.icon, AppIconView::Placeholder::app, IconShadow::stage, QPointF());
        // The tilt is undone first so that the offset comes off along the canvas axes. With an
        // offset of (0, 10) and a tilt of 9 degrees, removing it while turned would leave the icon
        // about 1.6 off sideways.
        painter.rotate(-spot.rotation);
        painter.translate(-IconShadow::stage.offset);
        painter.rotate(spot.rotation);
        StepIcon::paint(painter, local, step.icon);
        // Brings back the opacity and the axes, so the chip is drawn upright and undimmed.
        painter.restore();

        const StepChip chip = stepChip(step, i == 0);
        // The chip is painted from its centre while the spots give top-left corners, hence the
        // detour through the rectangle.
        FloatingChip::paint(painter, stepChipRect(step, i).center(), chip.text, FloatingChip::Size::small, chip.ink,
                            Theme::chipFill, 0, chipLeading(chip));
    }
    if (m_freed > 0)
        FloatingChip::paint(painter, freedChipRect(m_freed).center(), freedText(m_freed), FloatingChip::Size::large,
                            Theme::ink, Theme::chipFill, 5, freedLeading());
}
