/*
 * Hosts the panel view in a popup window and sizes the window around it. fit() has the view
 * rebuild if it is behind, reads its size, then places it inside the margin and, without
 * translucency, masks the window to the card. However the popup is closed, hideEvent reports it
 * through hidden().
 */
#include "Views/MenuBar/MenuBarPanel.h"

#include "Design/ContinuousShape.h"
#include "Design/SoftShadow.h"
#include "Design/Theme.h"
#include "Views/MenuBar/MenuBarPanelView.h"

#include <QKeyEvent>
#include <QRegion>

namespace {
constexpr double shadowOpacity = 0.3;
}

MenuBarPanel::MenuBarPanel(MenuBarPanelView* view, bool translucent, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_view(view)
    , m_translucent(translucent)
{
    setWindowTitle(QStringLiteral("Sorvel"));
    setAttribute(Qt::WA_NoMouseReplay);
    if (m_translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
        view->setParent(this);
        new SoftShadow(view, {Theme::srgb(Theme::shadowColor.rgb() & 0xFFFFFF, shadowOpacity), 14, {0, 10},
                              MenuBarPanelView::radius});
    } else {
        view->setParent(this);
    }
    view->show();
    fit();
}

void MenuBarPanel::fit()
{
    // Must come before sizeHint, which would otherwise measure the old content.
    m_view->catchUp();
    const QSize content = m_view->sizeHint();
    m_view->setGeometry(contentMargin(), contentMargin(), content.width(), content.height());
    // A card 300 wide gives a window of 300 + 2 × 24 = 348 when translucent, and of 300 when not.
    resize(content.width() + 2 * contentMargin(), content.height() + 2 * contentMargin());
    // A hidden window gets its resize event only when it is next shown, so the mask is cut here as
    // well.
    cutToCard();
}

void MenuBarPanel::cutToCard()
{
    // Without a compositor the window has no alpha: outside the card it would show black or grey,
    // so the window takes the card's shape.
    if (m_translucent)
        return;
    const QPainterPath card = ContinuousShape::roundedRect(QRectF(m_view->geometry()), MenuBarPanelView::radius);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}

void MenuBarPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT hidden();
}

void MenuBarPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    cutToCard();
}
