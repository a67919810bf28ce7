#include "Views/Home/OrbStage.h"

#include "Design/AnimatedValue.h"
#include "Design/FloatingChip.h"
#include "Design/Format.h"
#include "Design/IconCircle.h"
#include "Design/Motion.h"
#include "Design/OrbReveal.h"
#include "Design/SorvelLogoPath.h"
#include "Design/Theme.h"
#include "Views/AppPicture.h"
#include "Views/Home/HomeRules.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

FloatingChip::Leading logoMark()
{
    return {QSizeF(18, 18), [](QPainter& painter, const QRectF& frame) {
                const double height = 16 * SorvelLogoPath::box().height() / SorvelLogoPath::box().width();
                QRectF logo(0, 0, 16, height);
                logo.moveCenter(frame.center());
                const SorvelLogoPath::Fitted fitted = SorvelLogoPath::path(logo);
                QPen pen(Theme::ink, fitted.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                painter.save();
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(fitted.path);
                painter.restore();
            }};
}

FloatingChip::Leading statusMark(MacState state)
{
    const bool loaded = state == MacState::loaded;
    return {QSizeF(22, 22), [loaded](QPainter& painter, const QRectF& frame) {
                IconCircle::paint(painter, frame, loaded ? QStringLiteral("exclamationmark") : QStringLiteral("checkmark"),
                                  10, loaded ? Theme::warnSoft : Theme::okSoft, loaded ? Theme::warnInk : Theme::okInk,
                                  QFont::Black);
            }};
}

QPointF chipCentre(QPointF topLeft, const QString& text, FloatingChip::Size size, const FloatingChip::Leading& leading)
{
    const QSizeF chip = FloatingChip::chipSize(text, size, leading);
    return topLeft + QPointF(chip.width() / 2, chip.height() / 2);
}

} // namespace

OrbStage::OrbStage(const SystemSnapshot& snapshot, QWidget* parent)
    : QWidget(parent)
    , m_reveal(new OrbReveal(this))
    , m_progress(new AnimatedValue(snapshot.load / 100, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_orb.segments = std::nullopt;
    m_orb.reveal = m_reveal->value();
    connect(m_reveal, &OrbReveal::changed, this, [this](double reveal) {
        m_orb.reveal = reveal;
        update();
    });
    connect(m_progress, &AnimatedValue::valueChanged, this, [this] { update(); });
    setSnapshot(snapshot);
}

void OrbStage::setSnapshot(const SystemSnapshot& snapshot)
{
    const double progress = snapshot.load / 100;
    const bool showsApps = HomeRules::showsApps(snapshot);
    std::vector<AppUsage> placed = showsApps ? HomeRules::placed(snapshot.suggestions) : std::vector<AppUsage>{};
    const QString loadText = Format::percent(snapshot.load);
    const uint64_t freeable = showsApps ? snapshot.freeableMemory() : 0;

    bool changed = snapshot.state != m_state || showsApps != m_showsApps || loadText != m_loadText
        || freeable != m_freeable || placed.size() != m_placed.size();
    for (size_t i = 0; !changed && i < placed.size(); ++i)
        changed = placed[i].icon.cacheKey() != m_placed[i].icon.cacheKey() || placed[i].kind != m_placed[i].kind
            || HomeRules::chipText(placed[i]) != HomeRules::chipText(m_placed[i]);

    m_state = snapshot.state;
    m_showsApps = showsApps;
    m_loadText = loadText;
    m_placed = std::move(placed);
    m_freeable = freeable;
    m_orb.warm = m_state == MacState::loaded;
    m_orb.glow = m_orb.warm ? OrbPainter::Glow::warm : OrbPainter::Glow::cool;

    if (progress != m_progress->target()) {
        if (Motion::isEnabled() && isVisible())
            m_progress->animateTo(progress, Motion::ring());
        else
            m_progress->setValue(progress);
        changed = true;
    }
    if (changed)
        update();
}

double OrbStage::shownProgress() const
{
    return m_progress->value();
}

qreal OrbStage::scale() const
{
    return std::min(qreal(width()) / stageWidth, qreal(1));
}

QRectF OrbStage::stageRect() const
{
    const qreal s = scale();
    return {(width() - stageWidth * s) / 2, 0, stageWidth * s, stageHeight * s};
}

QPointF OrbStage::toWidget(QPointF stagePoint) const
{
    return stageRect().topLeft() + stagePoint * scale();
}

QStringList OrbStage::chipTexts() const
{
    QStringList texts;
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

int OrbStage::heightForWidth(int width) const
{
    return int(std::ceil(stageHeight * std::min(qreal(width) / stageWidth, qreal(1))));
}

QSize OrbStage::sizeHint() const
{
    return {int(stageWidth), int(stageHeight)};
}

void OrbStage::showEvent(QShowEvent*)
{
    m_reveal->shown();
}

void OrbStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF stage = stageRect();
    painter.translate(stage.topLeft());
    painter.scale(scale(), scale());

    m_orb.progress = m_progress->value();
    const QRectF orb(orbOrigin, QSizeF(orbSize, orbSize));
    m_orb.paint(painter, orb);

    // The centre: the load and "de charge", a column spaced by 4 pt centred on the orb.
    QFont loadFont = Theme::numberFont(46, QFont::DemiBold);
    loadFont.setLetterSpacing(QFont::AbsoluteSpacing, -2);
    const QFont captionFont = Theme::sans(13);
    const QFontMetricsF loadMetrics(loadFont);
    const QFontMetricsF captionMetrics(captionFont);
    const qreal total = loadMetrics.height() + 4 + captionMetrics.height();
    const qreal top = orb.center().y() - total / 2;
    painter.setFont(loadFont);
    painter.setPen(Theme::ink);
    painter.drawText(QRectF(orb.left(), top, orb.width(), loadMetrics.height()), Qt::AlignCenter, m_loadText);
    painter.setFont(captionFont);
    painter.setPen(Theme::inkSecondary);
    painter.drawText(QRectF(orb.left(), top + loadMetrics.height() + 4, orb.width(), captionMetrics.height()),
                     Qt::AlignCenter, QStringLiteral("de charge"));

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
        const QRectF local(-spot.size / 2, -spot.size / 2, spot.size, spot.size);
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

        const QString text = HomeRules::chipText(app);
        FloatingChip::paint(painter, chipCentre(spot.chip, text, FloatingChip::Size::small, {}), text,
                            FloatingChip::Size::small, Theme::ink, Theme::chipFill, 0);
    }
    if (m_freeable > 0) {
        const QString text = HomeRules::freeableText(m_freeable);
        const FloatingChip::Leading logo = logoMark();
        FloatingChip::paint(painter, chipCentre(freeableChip, text, FloatingChip::Size::large, logo), text,
                            FloatingChip::Size::large, Theme::ink, Theme::chipFill, 5, logo);
    }
}

void OrbStage::paintCalm(QPainter& painter)
{
    const QString state = HomeRules::stateChipText(m_state);
    const FloatingChip::Leading mark = statusMark(m_state);
    FloatingChip::paint(painter, chipCentre(stateChip, state, FloatingChip::Size::large, mark), state,
                        FloatingChip::Size::large, Theme::ink, Theme::chipFill, -5, mark);
    const QString watch = QStringLiteral("Sorvel veille");
    const FloatingChip::Leading logo = logoMark();
    FloatingChip::paint(painter, chipCentre(watchChip, watch, FloatingChip::Size::large, logo), watch,
                        FloatingChip::Size::large, Theme::ink, Theme::chipFill, 5, logo);
}
