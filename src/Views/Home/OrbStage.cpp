/*
 * Paints the load orb and what surrounds it from values that setSnapshot has already worked out.
 * setSnapshot compares the new snapshot with the stored one, keeps the texts, apps and freeable
 * memory, and asks for the smallest repaint that covers the difference. The ring goes its own way:
 * m_progress holds the shown value and each of its steps is passed to moveRing. paintStage then
 * draws the centre first and either the apps or the two calm chips after it, in stage coordinates.
 */
#include "Views/Home/OrbStage.h"

#include "Design/Exposed.h"
#include "Design/FloatingChip.h"
#include "Core/Format.h"
#include "Design/IconCircle.h"
#include "Design/Motion.h"
#include "Design/SteppedValue.h"
#include "Design/LogoMark.h"
#include "Design/Theme.h"
#include "Views/Shared/AppPicture.h"
#include "Views/Home/HomeRules.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

FloatingChip::Leading statusMark(MachineState state)
{
    const bool loaded = state == MachineState::loaded;
    // The painter function captures only the flag, by value, so it does not depend on the state it
    // was made from. Every state other than loaded gets the check mark.
    return {QSizeF(22, 22), [loaded](QPainter& painter, const QRectF& frame) {
                IconCircle::paint(painter, frame, loaded ? QStringLiteral("exclamationmark") : QStringLiteral("checkmark"),
                                  10, loaded ? Theme::warnSoft : Theme::okSoft, loaded ? Theme::warnInk : Theme::okInk,
                                  QFont::Black);
            },
            loaded ? QStringLiteral("state mark loaded") : QStringLiteral("state mark calm")};
}

QPointF chipCentre(QPointF topLeft, const QString& text, FloatingChip::Size size, const FloatingChip::Leading& leading)
{
    // Chips are stored by their top left corner but painted about their centre, so a longer text
    // grows to the right. A chip of 120 x 36 at (500, 150) has its centre at (560, 168).
    const QSizeF chip = FloatingChip::chipSize(text, size, leading);
    return topLeft + QPointF(chip.width() / 2, chip.height() / 2);
}

} // namespace

OrbStage::OrbStage(const SystemSnapshot& snapshot, QWidget* parent)
    : OrbStageCanvas(parent)
    , m_progress(new SteppedValue(snapshot.load / 100, this))
{
    orbLook().segments = std::nullopt;
    orbLook().progress = m_progress->value();
    // The second argument is true once the shown value has reached the target, and false for the
    // steps on the way.
    connect(m_progress, &SteppedValue::valueChanged, this, [this](double progress) {
        moveRing(progress, progress == m_progress->target());
    });
    // m_progress was created with this same load, so the call finds the target already reached and
    // the ring starts in place, without travelling.
    setSnapshot(snapshot);
}

void OrbStage::setSnapshot(const SystemSnapshot& snapshot)
{
    const double progress = snapshot.load / 100;
    const bool showsApps = HomeRules::showsApps(snapshot);
    std::vector<AppUsage> placed = showsApps ? HomeRules::placed(snapshot.suggestions) : std::vector<AppUsage>{};
    const QString loadText = Format::percent(snapshot.load);
    const uint64_t freeable = showsApps ? snapshot.freeableMemory() : 0;

    // The comparison has to come before the members are overwritten below. It looks at what is
    // drawn rather than at raw figures: an app whose memory moves without altering its chip text,
    // icon or kind causes no repaint.
    bool changed = snapshot.state != m_state || showsApps != m_showsApps || freeable != m_freeable
        || placed.size() != m_placed.size();
    const bool figureChanged = loadText != m_loadText;
    for (size_t i = 0; !changed && i < placed.size(); ++i)
        changed = placed[i].icon.cacheKey() != m_placed[i].icon.cacheKey() || placed[i].kind != m_placed[i].kind
            || HomeRules::chipText(placed[i]) != HomeRules::chipText(m_placed[i]);

    m_state = snapshot.state;
    m_showsApps = showsApps;
    // The centre is rebuilt only for a new text, so loads that format to the same percentage reuse
    // it. The null test makes sure it exists before the first paint.
    if (figureChanged || !m_centre)
        m_centre = figureOver(loadText, QStringLiteral("de charge"), Theme::sans(13));
    m_loadText = loadText;
    m_placed = std::move(placed);
    m_freeable = freeable;
    OrbPainter& orb = orbLook();
    orb.warm = m_state == MachineState::loaded;
    orb.glow = orb.warm ? OrbPainter::Glow::warm : OrbPainter::Glow::cool;

    // The arc repaints the stretch it travels by itself; a new load figure repaints the orb alone.
    if (progress != m_progress->target()) {
        // A hidden stage jumps to the value, as there is nobody to see the ring travel.
        if (Motion::isEnabled() && isVisible())
            m_progress->animateTo(progress, Motion::ring(), ringStep());
        else
            m_progress->setValue(progress);
    }
    // A full update already covers the orb, hence the else. The warm look and the glow need no
    // test of their own: they derive from the state, and a new state sets changed.
    if (changed)
        update();
    else if (figureChanged)
        updateOrb();
}

double OrbStage::shownProgress() const
{
    return m_progress->value();
}

QStringList OrbStage::chipTexts() const
{
    QStringList texts;
    // The branches follow paintApps and paintCalm, including the rule that no freeable chip exists
    // at 0; a chip added there has to be added here too.
    if (m_showsApps) {
        for (const AppUsage& app : m_placed)
            texts << HomeRules::chipText(app);
        if (m_freeable > 0)
            texts << HomeRules::freeableText(m_freeable);
    } else {
        texts << HomeRules::stateChipText(m_state) << QStringLiteral("Sorvel veille");
    }
    return texts;
}

void OrbStage::paintStage(QPainter& painter, const QRectF& orb)
{
    // The centre: the load over "de charge".
    m_centre(painter, orb);
    if (m_showsApps)
        paintApps(painter);
    else
        paintCalm(painter);
}

void OrbStage::paintApps(QPainter& painter)
{
    const std::vector<HomeRules::Spot>& spots = HomeRules::spots();
    for (size_t i = 0; i < m_placed.size() && i < spots.size(); ++i) {
        const HomeRules::Spot& spot = spots[i];
        const AppUsage& app = m_placed[i];
        const QRectF icon(spot.icon, QSizeF(spot.size, spot.size));
        // The square is centred on the origin, so that after the translation the rotation turns
        // the icon about its own centre.
        const QRectF local(-spot.size / 2, -spot.size / 2, spot.size, spot.size);
        // Turned and with its shadow, an icon stays within half its size around its square.
        const qreal spread = spot.size / 2;
        // Icons outside the area being repainted are skipped. The margin is ample for the tilt: a
        // square of 60 turned by 45 degrees reaches about 42 from its centre, while the tested
        // area reaches 60.
        if (Exposed::touches(painter, icon.adjusted(-spread, -spread, spread, spread))) {
            // The shadow falls straight down from the tilted icon: turned with it, moved in stage space.
            painter.save();
            painter.translate(icon.center() + IconShadow::stage.offset);
            painter.rotate(spot.rotation);
            AppPicture::paintShadow(painter, local, app, IconShadow::stage, QPointF());
            painter.restore();
            painter.save();
            painter.translate(icon.center());
            painter.rotate(spot.rotation);
            AppPicture::paint(painter, local, app);
            painter.restore();
        }

        const QString text = HomeRules::chipText(app);
        // The chip lies outside the test above, since it has its own place and may need painting
        // when the icon does not.
        FloatingChip::paint(painter, chipCentre(spot.chip, text, FloatingChip::Size::small, {}), text,
                            FloatingChip::Size::small, Theme::ink, Theme::chipFill, 0);
    }
    if (m_freeable > 0) {
        const QString text = HomeRules::freeableText(m_freeable);
        const FloatingChip::Leading logo = LogoMark::leading(16, 18, Theme::ink);
        FloatingChip::paint(painter, chipCentre(freeableChip, text, FloatingChip::Size::large, logo), text,
                            FloatingChip::Size::large, Theme::ink, Theme::chipFill, 5, logo);
    }
}

void OrbStage::paintCalm(QPainter& painter)
{
    const QString state = HomeRules::stateChipText(m_state);
    // This picture is chosen by m_showsApps and not by the state, so the mark and the text are
    // both taken from the state here.
    const FloatingChip::Leading mark = statusMark(m_state);
    FloatingChip::paint(painter, chipCentre(stateChip, state, FloatingChip::Size::large, mark), state,
                        FloatingChip::Size::large, Theme::ink, Theme::chipFill, -5, mark);
    const QString watch = QStringLiteral("Sorvel veille");
    const FloatingChip::Leading logo = LogoMark::leading(16, 18, Theme::ink);
    FloatingChip::paint(painter, chipCentre(watchChip, watch, FloatingChip::Size::large, logo), watch,
                        FloatingChip::Size::large, Theme::ink, Theme::chipFill, 5, logo);
}
