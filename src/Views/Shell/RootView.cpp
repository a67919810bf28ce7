/*
 * Follows the router, the toast centre and the stuck-app centre, and turns each change into
 * widgets. Every signal leads to a show method that reads the current state afresh, compares it
 * with what is on screen or takes that down, and builds what is now due. Toasts live in the page
 * column, while each kind of dialog sits on its own dim layer over the whole window. What leaves
 * animates out and deletes itself after the members have let go of it, so old and new can overlap.
 * placeOverlays puts all of them in place, as no layout holds them.
 */
#include "Views/Shell/RootView.h"

#include "Stores/StuckAppCenter.h"
#include "Stores/ToastCenter.h"
#include "Stores/Router.h"
#include "Platform/Clock.h"
#include "Design/AnimatedValue.h"
#include "Design/Animation.h"
#include "Design/Entrance.h"
#include "Design/NacreBackground.h"
#include "Design/PageHost.h"
#include "Design/Theme.h"
#include "Views/Shell/Sidebar.h"
#include "Views/Shell/StuckAppDialog.h"
#include "Views/Shell/ToastView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int padding = 14;
constexpr int toastBottom = 12;

// Dialogs and their dim layer come and go by fading; toasts rise from the bottom edge and sink back.
// Both run whatever the motion switch says.
const Animation& layerFade()
{
    static const Animation fade = Animation::easeOut(0.18);
    return fade;
}

const Animation& toastSpring()
{
    static const Animation spring = Animation::spring(0.35, 0.85);
    return spring;
}

// The colour over the whole window behind a dialog; a press on it, not on the dialog, closes it.
class DimLayer final : public QWidget {
public:
    DimLayer(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
        , m_effect(new QGraphicsOpacityEffect(this))
        , m_opacity(new AnimatedValue(0, this))
    {
        m_effect->setOpacity(0);
        setGraphicsEffect(m_effect);
        connect(m_opacity, &AnimatedValue::valueChanged, this, [this](double value) { m_effect->setOpacity(value); });
        m_opacity->animateTo(1, layerFade());
    }

    void setDialog(QWidget* dialog) { m_dialog = dialog; }
    void placeDialog()
    {
        // The dialog takes its preferred size, limited to the layer. In a layer of 960 by 680, one
        // of 400 by 300 lands at 280, 190; one 800 high is held to 680 and starts at the top.
        if (m_dialog) {
            const QSize size = m_dialog->sizeHint().boundedTo(this->size());
            m_dialog->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
        }
    }
    [[nodiscard]] double opacity() const { return m_opacity->value(); }

    // Fades out, taking no more taps, then goes.
    void leave()
    {
        // From here the members of RootView no longer point at this layer, so it has to see to its
        // own end.
        m_onTap = {};
        // For the length of the fade, clicks go through to what lies beneath, the dialog's buttons
        // included.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Connected before the fade starts, so that its end is heard however soon it comes.
        connect(m_opacity, &QAbstractAnimation::finished, this, &QObject::deleteLater);
        m_opacity->animateTo(0, layerFade());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor dim = Theme::ink;
        // This alpha is multiplied by the effect's opacity: halfway through a fade the dim stands
        // at 0.17.
        dim.setAlphaF(float(RootView::dimOpacity));
        painter.fillRect(rect(), dim);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepted in both cases, so a press never travels on to the window behind.
        event->accept();
        // A press that the dialog leaves unhandled is passed up to this layer, so its position has
        // to be checked before it counts as a tap outside.
        if (m_dialog && m_dialog->geometry().contains(event->position().toPoint()))
            return; // the dialog's own background
        if (m_onTap)
            m_onTap();
    }
    void resizeEvent(QResizeEvent*) override { placeDialog(); }

private:
    std::function<void()> m_onTap;
    QPointer<QWidget> m_dialog;
    QGraphicsOpacityEffect* m_effect;
    AnimatedValue* m_opacity;
};

} // namespace

// The stores are held by reference and have to outlive this widget. The tables are moved into
// their members before the body runs, so the sidebar can already ask hasPage while it is being
// built.
RootView::RootView(const Needs& stores, Pages pages, Dialogs dialogs, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_pages(std::move(pages))
    , m_dialogs(std::move(dialogs))
{
    setMinimumSize(960, 680);
    NacreBackground::behind(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(14);
    m_sidebar = new Sidebar(m_stores.router, m_stores.inbox, m_stores.mac,
                            [this](Screen screen) { return hasPage(screen); });
    row->addWidget(m_sidebar);
    m_column = new QWidget;
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(10, 16, 10, 0);
    m_host = new PageHost;
    column->addWidget(m_host);
    row->addWidget(m_column, 1);

    connect(&m_stores.router, &Router::screenChanged, this, &RootView::showPage);
    connect(&m_stores.router, &Router::detailChanged, this, &RootView::showPage);
    connect(&m_stores.router, &Router::modalChanged, this, &RootView::showModal);
    connect(&m_stores.toasts, &ToastCenter::currentChanged, this, &RootView::showToast);
    // The signals tell of changes only, so the state the stores already hold is shown by hand once
    // the host and column exist.
    showPage();
    showToast();
    showModal();
}

// A new screen needs its name here. The empty string returned otherwise equals a cleared m_pageID,
// and after releasePage the page would be taken for one already on show.
QString RootView::caseName(Screen screen)
{
    switch (screen) {
    case Screen::home: return QStringLiteral("home");
    case Screen::live: return QStringLiteral("live");
    case Screen::disk: return QStringLiteral("disk");
    case Screen::diskCategory: return QStringLiteral("diskCategory");
    case Screen::diskCleaning: return QStringLiteral("diskCleaning");
    case Screen::startup: return QStringLiteral("startup");
    case Screen::history: return QStringLiteral("history");
    case Screen::settings: return QStringLiteral("settings");
    case Screen::notifications: return QStringLiteral("notifications");
    case Screen::lighten: return QStringLiteral("lighten");
    case Screen::lightenDone: return QStringLiteral("lightenDone");
    case Screen::appDetail: return QStringLiteral("appDetail");
    case Screen::battery: return QStringLiteral("battery");
    case Screen::health: return QStringLiteral("health");
    case Screen::uninstall: return QStringLiteral("uninstall");
    }
    return {};
}

// The key makes two items two pages: going from item a to item b turns "detail:a" into "detail:b"
// and rebuilds. On other screens the detail is left out, so a change of it rebuilds nothing.
QString RootView::pageID(Screen screen, const std::optional<DetailTarget>& detail)
{
    if (screen == Screen::appDetail)
        return QStringLiteral("detail:") + (detail ? detail->key : QString());
    return caseName(screen);
}

QWidget* RootView::page() const
{
    return m_host->page();
}

void RootView::showPage()
{
    const Screen screen = m_stores.router.screen();
    const QString id = pageID(screen, m_stores.router.detail());
    if (id == m_pageID)
        return;
    // Recorded before the factory runs, so a call for the same page from within it returns at
    // once.
    m_pageID = id;
    const auto factory = m_pages.find(screen);
    // A screen without a factory still replaces the old page, with none.
    m_host->setPage(factory == m_pages.end() ? nullptr : factory->second(), m_stores.router.direction());
}

void RootView::releasePage()
{
    // Without the clearing, restorePage would find the same identity and build nothing. If another
    // screen was opened in between, its page already matches and restorePage leaves it alone.
    m_pageID.clear();
    m_host->setPage(nullptr, m_stores.router.direction());
}

void RootView::restorePage()
{
    showPage();
}

void RootView::showToast()
{
    const std::optional<Toast>& toast = m_stores.toasts.current();
    // The id decides, so a signal for the toast already on show does not make it rise again.
    if (m_toast && toast && m_toast->toast().id == toast->id)
        return;
    if (m_toast) {
        // The toast on show sinks out while the next one rises.
        ToastView* leaving = m_toast;
        // The slide is found by name because the toast may hold other animated values; each toast
        // built below gets one. Its link to placeOverlays stays, which keeps the leaving toast
        // moving.
        auto* slide = leaving->findChild<AnimatedValue*>(QStringLiteral("toastSlide"));
        leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(slide, &QAbstractAnimation::finished, leaving, &QObject::deleteLater);
        slide->animateTo(1, toastSpring());
        m_toast = nullptr;
    }
    if (!toast)
        return;
    m_toast = new ToastView(*toast, [this] { m_stores.toasts.runAction(); }, m_column);
    // Starts at 1, below the column's foot, so the first placement is out of sight before the rise
    // to 0.
    auto* slide = new AnimatedValue(1, m_toast);
    slide->setObjectName(QStringLiteral("toastSlide"));
    connect(slide, &AnimatedValue::valueChanged, this, &RootView::placeOverlays);
    m_toast->show();
    m_toast->raise();
    placeOverlays();
    slide->animateTo(0, toastSpring());
}

void RootView::showModal()
{
    const std::optional<Modal> modal = m_stores.router.modal();
    // The tap that closes a dialog comes from inside its layer: the layer fades and goes once the tap
    // is over.
    if (m_modalLayer) {
        // The cast holds because this member is given nothing but a DimLayer, a type the header
        // cannot name.
        static_cast<DimLayer*>(m_modalLayer.data())->leave();
        m_modalLayer = nullptr;
        m_dialog = nullptr;
    }
    if (!modal)
        return;
    const auto factory = m_dialogs.find(*modal);
    if (factory == m_dialogs.end())
        return;
    QWidget* dialog = factory->second();
    if (!dialog)
        return; // its store is not in this window
    // A tap only clears the router's modal; the signal that follows brings control back here to
    // take the layer down. Closing by other means through the router takes the same path.
    auto* layer = new DimLayer([this] { m_stores.router.setModal(std::nullopt); }, this);
    // Done before the layer is shown, so that showing the layer shows the dialog too.
    dialog->setParent(layer);
    layer->setDialog(dialog);
    Entrance::popIn(dialog);
    m_modalLayer = layer;
    m_dialog = dialog;
    placeOverlays();
    layer->show();
    layer->raise();
    if (m_stuckLayer)
        m_stuckLayer->raise(); // a stuck app stays over any dialog
}

void RootView::setStuckCenter(StuckAppCenter* center)
{
    if (m_stuckCenter == center)
        return;
    // The old centre is cut off first, or its later changes would still call showStuck.
    if (m_stuckCenter)
        disconnect(m_stuckCenter, nullptr, this, nullptr);
    m_stuckCenter = center;
    if (center)
        connect(center, &StuckAppCenter::currentChanged, this, &RootView::showStuck);
    // Called at once: the new centre may already hold a stuck app, and with no centre an open
    // layer has to go.
    showStuck();
}

void RootView::showStuck()
{
    const std::optional<StuckApp> stuck = m_stuckCenter ? m_stuckCenter->current() : std::nullopt;
    // The same app shown again (a re-check pending or over) keeps its layer; only the card is built
    // afresh, without a second entrance.
    const bool sameApp = stuck && m_stuckLayer && stuck->id == m_stuckID;
    // App a followed by app b fades a's layer out and builds another for b; a followed by a skips
    // this and reuses the layer; a followed by none ends after it.
    if (m_stuckLayer && !sameApp) {
        static_cast<DimLayer*>(m_stuckLayer.data())->leave();
        m_stuckLayer = nullptr;
        m_stuckDialog = nullptr;
        m_stuckID = QUuid();
    }
    if (!stuck)
        return;
    auto* layer = static_cast<DimLayer*>(m_stuckLayer.data());
    if (!layer) {
        // The tap goes to the centre, and the layer stays until showStuck finds another app or
        // none. The centre is checked at the tap, as it may be gone by then.
        layer = new DimLayer([this] {
            if (m_stuckCenter)
                m_stuckCenter->dismiss();
        }, this);
    }
    // The old card may be the sender of the very click that changed the app: it goes on the next turn.
    if (m_stuckDialog) {
        m_stuckDialog->hide();
        m_stuckDialog->deleteLater();
    }
    // The centre can be dereferenced here: an app was found, and without a centre there is none.
    auto* dialog = new StuckAppDialog(*stuck, *m_stuckCenter, m_stores.clock, layer);
    layer->setDialog(dialog);
    if (!sameApp)
        Entrance::popIn(dialog);
    m_stuckLayer = layer;
    m_stuckDialog = dialog;
    m_stuckID = stuck->id;
    placeOverlays();
    layer->show();
    layer->raise();
    // A reused layer is already visible, and a child added to a visible parent stays hidden until
    // it is shown itself.
    dialog->show();
    // Keyboard focus moves to the new card, away from the page beneath or the old card just
    // hidden.
    dialog->setFocus(Qt::OtherFocusReason);
}

void RootView::placeOverlays()
{
    // A toast at 0 rests 12 pt above the column's foot; at 1 it lies just below it.
    for (ToastView* toast : m_column->findChildren<ToastView*>(Qt::FindDirectChildrenOnly)) {
        const auto* slide = toast->findChild<AnimatedValue*>(QStringLiteral("toastSlide"));
        const double away = slide ? slide->value() : 0;
        const QSize size = toast->sizeHint().boundedTo(m_column->size());
        const int rest = m_column->height() - toastBottom - size.height();
        // In a column 600 high, a toast 50 high rests at 538. Its whole way is 12 + 50 = 62, so it
        // stands at 569 halfway and at 600, just out of the column, at 1.
        const int y = rest + int(std::lround(away * (toastBottom + size.height())));
        toast->setGeometry(QRect(QPoint((m_column->width() - size.width()) / 2, y), size));
    }
    if (m_modalLayer)
        m_modalLayer->setGeometry(rect());
    if (m_stuckLayer) {
        // An unchanged geometry sends no resize event, so a reused layer would not centre its new
        // card by itself.
        m_stuckLayer->setGeometry(rect());
        // The same layer may have taken a new card.
        static_cast<DimLayer*>(m_stuckLayer.data())->placeDialog();
    }
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Pending layout work is settled first, because toasts are placed from the column's current
    // size.
    if (layout())
        layout()->activate();
    placeOverlays();
}
