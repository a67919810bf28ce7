#include "Design/Overhang.h"

#include <QEvent>

Overhang::Overhang(QWidget* target, QMargins margins)
    : QWidget(target->parentWidget()), m_target(target), m_margins(margins)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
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
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        case QEvent::ParentChange:
            setParent(m_target->parentWidget());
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
    if (!m_target || !parentWidget()) {
        hide();
        return;
    }
    setGeometry(m_target->geometry().marginsAdded(m_margins));
    setVisible(m_target->isVisibleTo(parentWidget()));
    if (m_above) {
        raise();
        return;
    }
    // stackUnder sends a ZOrderChange to us only, so following the target's own changes cannot loop.
    stackUnder(m_target);
}
