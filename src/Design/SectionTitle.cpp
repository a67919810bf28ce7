/*
 * Paints a heading and keeps a trailing widget at its right edge without a layout object. The
 * width left after padding, gap and trailing widget decides how the headline is cut. The cut text
 * and its shaped form are both kept, keyed by that width, so repaints do no text work until the
 * width or the colour changes.
 */
#include "Design/SectionTitle.h"

#include "Design/Theme.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal padding = 4;
constexpr qreal minimumGap = 12;

} // namespace

SectionTitle::SectionTitle(const QString& plain, const QString& accent, qreal size, QWidget* trailing,
                           QWidget* parent)
    : QWidget(parent)
    , m_headline(Theme::title(plain, accent, QString(), size))
    , m_headlineWidth(m_headline.width())
    , m_headlineHeight(m_headline.height())
    , m_trailing(trailing)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_trailing) {
        m_trailing->setParent(this);
        // Changing a widget's parent hides it, so it has to be shown again.
        m_trailing->show();
    }
}

qreal SectionTitle::trailingWidth() const
{
    return m_trailing ? m_trailing->sizeHint().width() : 0;
}

qreal SectionTitle::available() const
{
    // A title 300 wide with a trailing widget of 60 leaves 300 - 8 - 12 - 60 = 220 for the
    // headline. In a very narrow title this goes below zero.
    return width() - 2 * padding - minimumGap - trailingWidth();
}

StyledText SectionTitle::shownHeadline() const
{
    const qreal room = available();
    if (room != m_shownFor) {
        m_shown = room >= m_headlineWidth ? m_headline : m_headline.elided(room);
        m_shownFor = room;
    }
    return m_shown;
}

QSize SectionTitle::sizeHint() const
{
    const qreal width = 2 * padding + m_headlineWidth + minimumGap + trailingWidth();
    const qreal height = std::max(m_headlineHeight, m_trailing ? qreal(m_trailing->sizeHint().height()) : 0.0);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize SectionTitle::minimumSizeHint() const
{
    // Counts no width for the headline, which may be cut; the trailing widget keeps its full
    // width.
    return {int(std::ceil(2 * padding + minimumGap + trailingWidth())), sizeHint().height()};
}

void SectionTitle::resizeEvent(QResizeEvent*)
{
    placeTrailing();
}

bool SectionTitle::event(QEvent* event)
{
    // The trailing text changed its size (a selection total that grew): place it again at the right.
    if (event->type() == QEvent::LayoutRequest) {
        placeTrailing();
        // The trailing width enters both the size hint and the headline's room, so the parent's
        // layout and the painting must follow.
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

void SectionTitle::placeTrailing()
{
    if (!m_trailing)
        return;
    const QSize size = m_trailing->sizeHint();
    m_trailing->setGeometry(int(width() - padding - size.width()), (height() - size.height()) / 2, size.width(),
                            size.height());
}

void SectionTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(padding, 0, width() - 2 * padding, height());
    const QColor color = palette().color(QPalette::WindowText);
    // The colour is part of the shaped text, so a palette change shapes it again even at the same
    // width.
    if (available() != m_shapedFor || color != m_shapedColor) {
        m_shaped = shownHeadline().shaped(color);
        m_shapedFor = available();
        m_shapedColor = color;
    }
    m_shaped.draw(painter, area, Qt::AlignLeft);
}
