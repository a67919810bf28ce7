/*
 * Stacks the measurement line, the orb stage, two texts, the relief button and the live link in
 * one column placed by hand. The headline and explanation are painted by the widget itself, the
 * rest are child widgets. geometryFor is the one source of vertical positions: heightForWidth,
 * place and paintEvent all use it, so the room asked for, the children and the painted texts
 * agree. New data enters through setSnapshot and setSessionRunning, while tick refreshes the
 * elapsed time and schedules itself again as long as the widget is visible.
 */
#include "Views/Home/HomeHero.h"

#include "Design/HeaderPill.h"
#include "Design/PillButton.h"
#include "Design/PulsingDot.h"
#include "Design/Theme.h"
#include "Platform/Clock.h"
#include "Views/Home/HomeRules.h"
#include "Views/Home/OrbStage.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Gaps and fixed heights that geometryFor adds up from top to bottom; explanationWidth alone is
// horizontal, a cap on the text's line length.
constexpr int lineHeight = 28;
constexpr int stagePadding = 6;
constexpr int headlinePadding = 14;
constexpr int explanationPadding = 8;
constexpr int explanationWidth = 520;
constexpr int reliefPadding = 18;
constexpr int reliefHeight = 52;
constexpr int livePadding = 6;
constexpr int liveHeight = 32;

StyledText headlineFor(MachineState state)
{
    return Theme::title(QStringLiteral("Votre ordinateur est"),
                        state == MachineState::loaded ? QStringLiteral("chargé") : QStringLiteral("fluide"), QString(), 46);
}

} // namespace

// Members are initialised in the header's order, where m_dot comes before m_line, so the dot
// exists when the pill receives it.
HomeHero::HomeHero(const SystemSnapshot& snapshot, const Clock& clock, Timers& timers, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_timers(timers)
    , m_dot(new PulsingDot(snapshot.date))
    , m_line(new HeaderPill(QString(), m_dot, this))
    , m_stage(new OrbStage(snapshot, this))
    , m_headline(headlineFor(snapshot.state))
    , m_explanation(StyledText({{snapshot.explanation(), Theme::sans(16)}}), 4)
    , m_relief(new PillButton({PillButtonStyle::Kind::primary, reliefHeight, 16, false, std::nullopt}, QString(), this))
    , m_live(new PillButton({PillButtonStyle::Kind::text, liveHeight, 15, false, std::nullopt},
                            QStringLiteral("Voir l'activité en direct"), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_relief, &PillButton::clicked, this, &HomeHero::reliefClicked);
    connect(m_live, &PillButton::clicked, this, &HomeHero::liveClicked);
    setSnapshot(snapshot);
    // Not visible yet, so this sets the text and starts no timer; showEvent starts the chain.
    tick();
}

HomeHero::~HomeHero() = default;

void HomeHero::setSnapshot(const SystemSnapshot& snapshot)
{
    m_date = snapshot.date;
    // The dot pulses only where it can be seen: a closed window spends no frames on it.
    if (isVisible())
        m_dot->setTrigger(snapshot.date);
    m_stage->setSnapshot(snapshot);
    m_state = snapshot.state;
    m_freeable = snapshot.freeableMemory();
    const StyledText headline = headlineFor(snapshot.state);
    const QString explanation = snapshot.explanation();
    // Compared before the new texts are stored, or the difference would be lost.
    const bool textChanged = headline.plainText() != m_headline.text().plainText()
        || explanation != m_explanation.text().plainText();
    m_headline.setText(headline);
    m_explanation.setText(StyledText({{explanation, Theme::sans(16)}}));
    m_line->setText(HomeRules::measuredText(m_date, m_clock.now()));
    updateRelief();
    // New text may wrap to another height and move everything below it, hence place. The update is
    // needed because both texts are painted here and no child widget would repaint them.
    if (textChanged) {
        place();
        update();
    }
}

void HomeHero::setSessionRunning(bool running)
{
    if (running == m_sessionRunning)
        return;
    m_sessionRunning = running;
    updateRelief();
}

void HomeHero::updateRelief()
{
    const std::optional<QString> label = HomeRules::reliefLabel(m_state, m_freeable, m_sessionRunning);
    // isHidden tells whether the button was itself hidden, even while the whole page is not
    // visible. geometryFor reads the same flag, so setVisible has to come before place.
    const bool shownBefore = !m_relief->isHidden();
    if (label)
        m_relief->setText(*label);
    m_relief->setVisible(label.has_value());
    if (label.has_value() != shownBefore) {
        place();
        updateGeometry();
    }
}

void HomeHero::tick()
{
    const QSize before = m_line->sizeHint();
    m_line->setText(HomeRules::measuredText(m_date, m_clock.now()));
    // The line is centred, so it moves only when its text changes size, not at each tick.
    if (m_line->sizeHint() != before)
        m_line->setGeometry((width() - m_line->sizeHint().width()) / 2, 0, m_line->sizeHint().width(),
                            m_line->sizeHint().height());
    // The next tick on the next whole second of the wall clock, while the line can be seen: a closed
    // window wakes nothing up each second.
    if (!isVisible()) {
        m_pending.reset();
        return;
    }
    const qint64 ms = m_clock.now().toMSecsSinceEpoch();
    // With ms ending in 300 the wait is 700 ms, passed on as 0.7 s. Exactly on a second it is 1000
    // ms, so the delay is never zero and the tick cannot spin.
    const qint64 next = (ms / 1000 + 1) * 1000 - ms;
    m_pending = m_timers.after(double(next) / 1000.0, [this] { tick(); });
}

void HomeHero::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Brings the elapsed time up to date at once and restarts the ticks that hiding had stopped.
    tick();
}

void HomeHero::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_pending.reset();
}

HomeHero::Geometry HomeHero::geometryFor(int width) const
{
    Geometry g{};
    g.stageTop = lineHeight + stagePadding;
    g.stageHeight = m_stage->heightForWidth(width);
    g.headlineTop = g.stageTop + g.stageHeight + headlinePadding;
    // Text heights are fractional; rounding up keeps the last line from losing part of a pixel
    // row.
    g.headlineHeight = int(std::ceil(m_headline.layout(width)));
    g.explanationTop = g.headlineTop + g.headlineHeight + explanationPadding;
    g.explanationHeight = int(std::ceil(m_explanation.layout(std::min(width, explanationWidth))));
    int y = g.explanationTop + g.explanationHeight;
    g.reliefTop = y + reliefPadding;
    // A hidden button gives up its gap as well as its height: the live link starts 6 px under the
    // explanation without it, and 18 + 52 + 6 = 76 px under it with it.
    if (!m_relief->isHidden())
        y = g.reliefTop + reliefHeight;
    g.liveTop = y + livePadding;
    g.height = g.liveTop + liveHeight;
    return g;
}

int HomeHero::heightForWidth(int width) const
{
    return geometryFor(width).height;
}

QSize HomeHero::sizeHint() const
{
    return {720, heightForWidth(720)};
}

void HomeHero::resizeEvent(QResizeEvent*)
{
    place();
}

void HomeHero::place()
{
    const int w = width();
    const Geometry g = geometryFor(w);
    const QSize line = m_line->sizeHint();
    m_line->setGeometry((w - line.width()) / 2, 0, line.width(), line.height());
    m_stage->setGeometry(0, g.stageTop, w, g.stageHeight);
    m_relief->setGeometry((w - reliefWidth) / 2, g.reliefTop, reliefWidth, reliefHeight);
    const QSize live = m_live->sizeHint();
    m_live->setGeometry((w - live.width()) / 2, g.liveTop, live.width(), live.height());
}

void HomeHero::paintEvent(QPaintEvent* event)
{
    // The dot's ring and the orb's arc repaint small patches of the hero many times a second: a
    // text they do not reach is left alone rather than drawn into nothing.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometryFor(width());
    const QRectF headline(0, g.headlineTop, width(), g.headlineHeight);
    if (event->rect().intersects(headline.toAlignedRect()))
        m_headline.draw(painter, headline, Theme::ink);
    // The same cap as in geometryFor, so the text is drawn at the width it was measured for. On a
    // 720 px hero it is 520 wide and starts at x = 100; on a 400 px one it fills the width.
    const qreal explanationWidthHere = std::min(width(), explanationWidth);
    const QRectF explanation((width() - explanationWidthHere) / 2, g.explanationTop, explanationWidthHere,
                             g.explanationHeight);
    if (event->rect().intersects(explanation.toAlignedRect()))
        m_explanation.draw(painter, explanation, Theme::inkSecondary);
}
