#include "Design/PageHost.h"

#include "Design/AnimatedValue.h"
#include "Design/CacheRound.h"
#include "Design/Motion.h"

#include <QLayout>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// Long enough for a page put in place to be painted whole, so that what it paints counts as in use.
constexpr int pagePaintedMs = 1000;

// What the page itself draws, on a transparent picture. A widget's own grab() starts from the
// window's ground colour, which would cover the backdrop behind the page with a flat block.
QPixmap snapshot(QWidget& page)
{
    const qreal dpr = page.devicePixelRatioF();
    QPixmap picture(page.size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    page.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

PageHost::PageHost(QWidget* parent)
    : QWidget(parent)
    , m_fadeOut(new AnimatedValue(0, this))
    , m_entry(new AnimatedValue(1, this))
{
    connect(m_fadeOut, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_entry, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_entry, &QAbstractAnimation::finished, this, &PageHost::settle);
    m_cacheDrop.setSingleShot(true);
    connect(&m_cacheDrop, &QTimer::timeout, this, [] { CacheRound::dropUnused(); });
}

bool PageHost::isTransitioning() const
{
    return !m_incoming.isNull();
}

void PageHost::setPage(QWidget* page, PageDirection direction)
{
    m_transition = PageTransition::of(direction, Motion::reduceMotion());
    const bool animate = m_transition.kind != PageTransition::Kind::identity && isVisible() && page;

    m_outgoing = QPixmap();
    if (animate && m_page && m_page->isVisible())
        m_outgoing = snapshot(*m_page);
    else if (animate && !m_incoming.isNull())
        m_outgoing = m_incoming; // a change during a change leaves from where the last one stood
    delete m_page;

    m_page = page;
    m_incoming = QPixmap();
    if (!page) {
        // Nothing on show here any more: the pictures kept for what went go too.
        CacheRound::begin();
        CacheRound::dropUnused();
        update();
        return;
    }
    page->setParent(this);
    page->setGeometry(rect());
    if (!animate) {
        m_entry->setValue(1);
        m_fadeOut->setValue(0);
        page->show();
        update();
        keepOnlyWhatShows();
        return;
    }
    page->ensurePolished();
    if (page->layout())
        page->layout()->activate();
    m_incoming = snapshot(*page);
    page->hide();
    m_fadeOut->setValue(1);
    m_fadeOut->animateTo(0, Animation::easeOut(PageTransition::removalSeconds));
    m_entry->setValue(0);
    m_entry->animateTo(1, Motion::page());
}

void PageHost::settle()
{
    m_outgoing = QPixmap();
    m_incoming = QPixmap();
    if (m_page)
        m_page->show();
    update();
    keepOnlyWhatShows();
}

void PageHost::keepOnlyWhatShows()
{
    // The page is in place: the pictures kept for the pages shown before it go once it has painted.
    CacheRound::begin();
    m_cacheDrop.start(pagePaintedMs);
}

void PageHost::resizeEvent(QResizeEvent*)
{
    if (m_page)
        m_page->setGeometry(rect());
}

void PageHost::paintEvent(QPaintEvent*)
{
    if (!isTransitioning())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_outgoing.isNull() && m_fadeOut->value() > 0) {
        painter.setOpacity(m_fadeOut->value());
        painter.drawPixmap(0, 0, m_outgoing);
    }
    const double progress = m_entry->value();
    painter.setOpacity(std::clamp(progress, 0.0, 1.0));
    const QPointF offset = m_transition.offset * (1 - progress);
    painter.drawPixmap(offset, m_incoming);
}
