/*
 * Keeps the orb's state inside its painter, where each setter compares, stores and asks for a
 * repaint. The reveal object feeds the same painter while the sweep runs, and the first show
 * starts that sweep. The centre widget is a child placed over the painted orb.
 */
#include "Design/Orb.h"

#include "Design/OrbReveal.h"

#include <QPainter>

#include <cmath>

Orb::Orb(double progress, bool warm, std::optional<std::vector<Segment>> segments, Glow glow, double size,
         QWidget* center, QWidget* parent)
    : QWidget(parent)
    , m_size(std::max(size, 0.0))
    , m_reveal(new OrbReveal(this))
{
    m_painter.progress = progress;
    m_painter.warm = warm;
    m_painter.segments = std::move(segments);
    m_painter.glow = glow;
    // Read once by hand, since the connection below only brings later changes.
    m_painter.reveal = m_reveal->value();
    const int side = int(std::ceil(m_size)) + 2 * OrbPainter::overflow(m_size);
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_reveal, &OrbReveal::changed, this, [this](double reveal) {
        m_painter.reveal = reveal;
        update();
    });
    setCenter(center);
}

double Orb::reveal() const
{
    return m_reveal->value();
}

QRectF Orb::orbRect() const
{
    QRectF frame(0, 0, m_size, m_size);
    frame.moveCenter(QRectF(rect()).center());
    return frame;
}

void Orb::setProgress(double progress)
{
    if (progress == m_painter.progress)
        return;
    m_painter.progress = progress;
    update();
}

void Orb::setWarm(bool warm)
{
    if (warm == m_painter.warm)
        return;
    m_painter.warm = warm;
    update();
}

void Orb::setSegments(std::optional<std::vector<Segment>> segments)
{
    if (segments == m_painter.segments)
        return;
    m_painter.segments = std::move(segments);
    update();
}

void Orb::setGlow(Glow glow)
{
    if (glow == m_painter.glow)
        return;
    m_painter.glow = glow;
    update();
}

void Orb::setCenter(QWidget* center)
{
    if (center == m_center)
        return;
    // The orb owns its centre and destroys the one it replaces. The equality test above keeps a
    // widget passed twice from being deleted and then used; m_center becomes null by itself if the
    // widget is destroyed elsewhere.
    delete m_center;
    m_center = center;
    if (center) {
        center->setParent(this);
        placeCenter();
        // Changing the parent hides a widget, so it has to be shown again.
        center->show();
    }
}

void Orb::placeCenter()
{
    if (!m_center)
        return;
    // A widget without a valid size hint keeps its present size.
    const QSize hint = m_center->sizeHint().isValid() ? m_center->sizeHint() : m_center->size();
    QRectF frame(QPointF(0, 0), QSizeF(hint));
    frame.moveCenter(orbRect().center());
    m_center->setGeometry(frame.toAlignedRect());
}

void Orb::showEvent(QShowEvent*)
{
    placeCenter();
    m_reveal->shown();
}

void Orb::resizeEvent(QResizeEvent*)
{
    placeCenter();
}

void Orb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_painter.paint(painter, orbRect());
}
