/*
 * Keeps the pill and the freed-memory chip as child widgets and paints the headline and subtitle
 * directly. The setters hand new values to the children; whatever changes the chip's width or
 * visibility ends in place(), which centres pill and chip as one row. heightForWidth() and
 * paintEvent() stack the same constants and text layouts, so a change to the vertical order must
 * be made in both.
 */
#include "Views/Live/LiveHeader.h"

#include "Design/CapsuleChip.h"
#include "Core/Format.h"
#include "Design/AnimatedValue.h"
#include "Design/HeaderPill.h"
#include "Design/Motion.h"
#include "Design/PulsingDot.h"
#include "Design/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int rowHeight = 28;
constexpr int chipGap = 8;
constexpr int headlineTop = 12;
constexpr int subtitleTop = 6;

StyledText subtitleText()
{
    return StyledText({{QStringLiteral("Seconde par seconde, application par application. Agissez en un clic."),
                        Theme::sans(16)}});
}

} // namespace

LiveHeader::LiveHeader(QWidget* parent)
    : QWidget(parent)
    , m_dot(new PulsingDot(std::nullopt))
    , m_pill(new HeaderPill(QStringLiteral("Mis à jour chaque seconde"), m_dot, this))
    , m_freed(new CapsuleChip(CapsuleChip::freedChip(), QString(), this))
    , m_headline(Theme::title(QStringLiteral("Ce qui utilise votre"), QStringLiteral("ordinateur"), QString(), 46), 0, 2, 0.8)
    , m_subtitle(subtitleText())
{
    m_freed->hide();
    // The chip's width can change while its text moves to a new figure; placing again at each
    // change keeps the row centred.
    connect(m_freed, &CapsuleChip::widthChanging, this, &LiveHeader::place);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LiveHeader::setSampleDate(std::optional<QDateTime> date)
{
    m_dot->setTrigger(std::move(date));
}

void LiveHeader::setFreed(uint64_t bytes)
{
    const bool shown = bytes > 0;
    // Read before setVisible() below, which would make the chip look already on show and lose the
    // fade.
    const bool appearing = shown && m_freed->isHidden();
    // A chip on show moves to its new figure; one appearing fades in with it.
    if (shown)
        m_freed->setText(Format::memory(bytes) + QStringLiteral(" libérés"),
                         !appearing && Motion::isEnabled() ? &Motion::quickChange() : nullptr);
    m_freed->setAccessibleName(m_freed->text());
    // False only when the chip is hidden and stays hidden; a visible chip is placed again even if
    // its visibility is unchanged, since its text may have changed width.
    if (shown != !m_freed->isHidden() || shown) {
        m_freed->setVisible(shown);
        place();
    }
    if (appearing && Motion::isEnabled()) {
        // The chip fades in on the first quit.
        auto* effect = new QGraphicsOpacityEffect(m_freed);
        effect->setOpacity(0);
        // The chip takes ownership of the effect, and the effect is the parent of the animation,
        // so removing the effect ends both.
        m_freed->setGraphicsEffect(effect);
        auto* fade = new AnimatedValue(0, effect);
        connect(fade, &AnimatedValue::valueChanged, effect, [this, effect](double value) {
            effect->setOpacity(value);
            // Done: the effect goes after this signal has returned (it owns the animation).
            if (value >= 1)
                QMetaObject::invokeMethod(
                    m_freed, [chip = m_freed] { chip->setGraphicsEffect(nullptr); }, Qt::QueuedConnection);
        });
        fade->animateTo(1, Motion::quickChange());
    }
}

int LiveHeader::heightForWidth(int width) const
{
    // Rounded up so that a fractional text height doesn't lose its last pixel row.
    return int(std::ceil(rowHeight + headlineTop + m_headline.layout(width) + subtitleTop + m_subtitle.layout(width)));
}

QSize LiveHeader::sizeHint() const
{
    return {720, heightForWidth(720)};
}

void LiveHeader::resizeEvent(QResizeEvent*)
{
    place();
}

void LiveHeader::place()
{
    const QSize pill = m_pill->sizeHint();
    // An invalid size stands for "no chip" in the rest of the method. isHidden() is used because
    // it tells an explicit hide() from a parent that isn't shown yet.
    const QSize chip = m_freed->isHidden() ? QSize() : m_freed->sizeHint();
    const int row = pill.width() + (chip.isValid() ? chipGap + chip.width() : 0);
    // With a width of 720, a pill of 200 and a chip of 100, the row takes 308 and starts at 206;
    // the chip then starts at 414.
    const int left = (width() - row) / 2;
    m_pill->setGeometry(left, 0, pill.width(), pill.height());
    if (chip.isValid())
        m_freed->setGeometry(left + pill.width() + chipGap, (rowHeight - chip.height()) / 2, chip.width(), chip.height());
}

void LiveHeader::paintEvent(QPaintEvent* event)
{
    // The pulse beside the pill repaints the strip under it many times a second: the texts below are
    // drawn only when a repaint reaches them.
    const qreal headline = m_headline.layout(width());
    const qreal subtitle = m_subtitle.layout(width());
    const QRectF headlineRect(0, rowHeight + headlineTop, width(), headline);
    const QRectF subtitleRect(0, headlineRect.bottom() + subtitleTop, width(), subtitle);
    const QRect exposed = event->rect();
    // toAlignedRect() rounds outwards, so a repaint touching only a fractional edge of the text
    // still counts.
    const bool headlineExposed = exposed.intersects(headlineRect.toAlignedRect());
    const bool subtitleExposed = exposed.intersects(subtitleRect.toAlignedRect());
    if (!headlineExposed && !subtitleExposed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (headlineExposed)
        m_headline.draw(painter, headlineRect, Theme::ink);
    if (subtitleExposed)
        m_subtitle.draw(painter, subtitleRect, Theme::inkSecondary);
}
