#include "Design/Overhang.h"

#include <QAbstractScrollArea>
#include <QEvent>

#include <algorithm>

namespace {

// A widget that only lays out its children and draws nothing of its own: a plain widget, or one
// that says so.
bool isPlainContainer(const QWidget* widget)
{
    return widget && !widget->isWindow() && !widget->autoFillBackground()
        && (widget->metaObject() == &QWidget::staticMetaObject || widget->property(Overhang::passThrough).toBool());
}

// The widget a scroll area moves: what overhangs it is scrolled with it.
bool isScrolledContent(const QWidget* widget)
{
    const QWidget* viewport = widget->parentWidget();
    const auto* area = viewport ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

} // namespace

Overhang::Overhang(QWidget* target, QMargins margins)
    : QWidget(hostFor(target)), m_target(target), m_margins(margins)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    watchChain();
    follow();
}

QWidget* Overhang::hostFor(QWidget* target)
{
    // A layer kept in the target's own parent is cut at that parent's edges: a card in a row or a
    // grid of cards would cast a shadow cut into a rectangle. It climbs through the plain containers
    // around the target, up to the scrolled content or the first widget that draws.
    QWidget* host = target->parentWidget();
    while (isPlainContainer(host) && !isScrolledContent(host) && isPlainContainer(host->parentWidget()))
        host = host->parentWidget();
    return host;
}

void Overhang::watchChain()
{
    for (const QPointer<QWidget>& link : m_chain)
        if (link)
            link->removeEventFilter(this);
    m_chain.clear();
    if (!m_target)
        return;
    // Up to the window: a container given a parent of its own later may let the layer climb further.
    for (QWidget* link = m_target->parentWidget(); link; link = link->parentWidget()) {
        link->installEventFilter(this);
        m_chain.emplace_back(link);
    }
}

void Overhang::setMargins(QMargins margins)
{
    m_margins = margins;
    follow();
}

void Overhang::setAboveTarget(bool above)
{
    m_above = above;
    follow();
}

QRect Overhang::targetRect() const
{
    return QRect(QPoint(m_margins.left(), m_margins.top()), m_target ? m_target->size() : QSize());
}

bool Overhang::eventFilter(QObject* watched, QEvent* event)
{
    const bool onTarget = watched == m_target;
    const bool onChain = !onTarget && watched != this
        && std::any_of(m_chain.begin(), m_chain.end(),
                       [watched](const QPointer<QWidget>& link) { return link.data() == watched; });
    if (onTarget || onChain) {
        // Above the host, only a new parent matters.
        const auto* link = static_cast<QWidget*>(watched);
        const bool belowHost = onTarget || (parentWidget() && parentWidget()->isAncestorOf(link));
        if (!belowHost && event->type() != QEvent::ParentChange)
            return QWidget::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // Shown or hidden while its parent is not on screen: no Show or Hide comes, and a card
        // hidden before its page shows would leave its shadow behind, at the card's unplaced size.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            follow();
            break;
        case QEvent::ZOrderChange:
            if (onTarget)
                follow();
            break;
        case QEvent::ParentChange:
            if (m_target) {
                setParent(hostFor(m_target));
                watchChain();
            }
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Overhang::follow()
{
    QWidget* host = parentWidget();
    if (!m_target || !host || !host->isAncestorOf(m_target)) {
        hide();
        return;
    }
    setGeometry(QRect(m_target->mapTo(host, QPoint(0, 0)), m_target->size()).marginsAdded(m_margins));
    setVisible(m_target->isVisibleTo(host));
    if (m_above) {
        raise();
        return;
    }
    // Under the branch of the host that holds the target. stackUnder sends a ZOrderChange to us
    // only, so following the target's own changes cannot loop.
    QWidget* branch = m_target;
    while (branch->parentWidget() != host)
        branch = branch->parentWidget();
    stackUnder(branch);
}
