/*
 * Builds a column with one button per screen and keeps a flowing pill under the button that stands
 * for the router's current screen. A click goes to the router; when its change signals come back,
 * refreshRows marks the rows and syncPill then reads those marks to place the pill, so the two
 * must run in that order. Two animated values hold the ends of the pill, and a change of either
 * repaints both the panel and the overlay above the rows. Both take their shape from currentDrop,
 * so the dark pill and the white labels cut to it match.
 */
#include "Views/Shell/Sidebar.h"

#include "Stores/InboxStore.h"
#include "Stores/Router.h"
#include "Design/AnimatedValue.h"
#include "Design/Motion.h"
#include "Design/SorvelLogo.h"
#include "Design/Theme.h"
#include "Design/TrafficLights.h"
#include "System/MachineInfo.h"
#include "Views/Shell/DeviceCard.h"
#include "Views/Shell/NavRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double sidebarFillOpacity = 0.55;
constexpr qreal sidebarRadius = 30;
constexpr qreal logoWidth = 24;
constexpr qreal nameSize = 22;
constexpr qreal nameTracking = -0.4;

const Animation& headSpring()
{
    static const Animation spring = Animation::spring(0.36, 0.56);
    return spring;
}

const Animation& tailSpring()
{
    // The tail runs on another spring than the head, so the two ends part during a move and meet
    // again at the middle of the target row.
    static const Animation spring = Animation::spring(0.52, 0.6);
    return spring;
}

// The labels of the rows again, in white, kept only where the pill lies.
class PillLabels final : public QWidget {
public:
    explicit PillLabels(Sidebar* sidebar)
        : QWidget(sidebar)
        , m_sidebar(sidebar)
    {
        // The overlay covers the whole sidebar and lies above the rows, so without this it would
        // take their clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The sidebar paints its pill from the same call; with the same pixel ratio this returns
        // the drop already kept there.
        const std::optional<LiquidPillPainter::Drop> drop = m_sidebar->currentDrop(devicePixelRatioF());
        if (!drop)
            return;
        QPainter painter(this);
        LiquidPillPainter::paintThrough(painter, *drop, [this, bounds = drop->bounds](QPainter& p) {
            // Only the rows the drop reaches show through it: the others' white symbols and titles would
            // be drawn for nothing.
            for (NavRow* row : m_sidebar->rows()) {
                if (QRectF(row->geometry()).intersects(bounds))
                    NavRow::paintLabel(p, row->geometry(), row->screen(), row->isCurrent(), row->badge(),
                                       Theme::white());
            }
        });
    }

private:
    Sidebar* m_sidebar;
};

} // namespace

Sidebar::Sidebar(Router& router, InboxStore& inbox, const MachineInfo& mac, std::function<bool(Screen)> hasPage,
                 QWidget* parent)
    : GlassPanel(sidebarRadius, Theme::white(sidebarFillOpacity), true, parent)
    , m_router(router)
    , m_inbox(inbox)
    , m_hasPage(std::move(hasPage))
    , m_head(new AnimatedValue(0, this))
    , m_tail(new AnimatedValue(0, this))
{
    setFixedWidth(fixedWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    // The side margins equal the overhang declared in the header, the room the pill has to spill
    // past the rows: change both together. They leave the rows 232 - 28 = 204 wide.
    column->setContentsMargins(14, 18, 14, 14);
    column->setSpacing(4);

    auto* lights = new QHBoxLayout;
    lights->setContentsMargins(6, 0, 6, 0);
    m_lights = new TrafficLights;
    lights->addWidget(m_lights);
    lights->addStretch();
    column->addLayout(lights);

    auto* header = new QWidget;
    header->setAccessibleName(QStringLiteral("Sorvel"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(6, 22, 6, 22);
    headerRow->setSpacing(10);
    auto* logo = new SorvelLogo(logoWidth, Theme::ink);
    logo->setFixedSize(26, 26);
    headerRow->addWidget(logo);
    auto* name = new QLabel(QStringLiteral("Sorvel"));
    QFont nameFont = Theme::sans(nameSize, QFont::DemiBold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, nameTracking);
    name->setFont(nameFont);
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, Theme::ink);
    name->setPalette(palette);
    headerRow->addWidget(name);
    headerRow->addStretch();
    column->addWidget(header);

    for (Screen screen : mainScreens(mac.isLaptop))
        column->addWidget(addRow(screen));
    column->addStretch(1);
    // The stretch above can shrink to nothing in a low window; this fixed gap still parts the main
    // rows from the foot.
    column->addSpacing(20);
    column->addWidget(addRow(Screen::settings));
    column->addWidget(addRow(Screen::notifications));
    column->addSpacing(10);
    m_card = new DeviceCard(mac);
    column->addWidget(m_card);

    m_labels = new PillLabels(this);
    // Siblings paint in stacking order: the white labels must come after the rows, whose own
    // labels they cover.
    m_labels->raise();

    connect(m_head, &AnimatedValue::valueChanged, this, [this] {
        update();
        m_labels->update();
    });
    connect(m_tail, &AnimatedValue::valueChanged, this, [this] {
        update();
        m_labels->update();
    });
    connect(&m_router, &Router::screenChanged, this, [this] {
        refreshRows();
        syncPill(true);
    });
    // The detail alone can move the mark, since its origin decides the row on the app detail
    // screen, so this signal needs the same handling as a change of screen.
    connect(&m_router, &Router::detailChanged, this, [this] {
        refreshRows();
        syncPill(true);
    });
    connect(&m_inbox, &InboxStore::itemsChanged, this, &Sidebar::refreshRows);
    // The first call has to wait until the overlay exists, for refreshRows updates it. The pill
    // itself is placed by the first resize or show, once the rows have their geometry.
    refreshRows();
}

NavRow* Sidebar::addRow(Screen screen)
{
    auto* row = new NavRow(screen);
    // Asked once, when the row is built: a page that appears later does not enable its row.
    row->setEnabled(m_hasPage(screen));
    // The click leaves the mark and the pill alone; they follow from the router's signal, as they
    // do for a change made elsewhere.
    connect(row, &QAbstractButton::clicked, this, [this, screen] { m_router.setScreen(screen); });
    m_rows.push_back(row);
    return row;
}

std::vector<Screen> Sidebar::mainScreens(bool isLaptop)
{
    std::vector<Screen> screens{Screen::home, Screen::live, Screen::disk, Screen::startup};
    if (isLaptop)
        screens.push_back(Screen::battery);
    screens.push_back(Screen::health);
    screens.push_back(Screen::history);
    return screens;
}

bool Sidebar::isCurrent(Screen row, Screen current, const std::optional<DetailTarget>& detail)
{
    // Without a detail, the app detail screen falls through to the tests below and matches no row,
    // which hides the pill.
    if (current == Screen::appDetail && detail)
        return row == detail->origin;
    if (row == current)
        return true;
    if (row == Screen::home)
        return current == Screen::lighten || current == Screen::lightenDone;
    // For example, while diskCleaning is on show the disk row is current and the home row is not.
    if (row == Screen::disk)
        return current == Screen::diskCategory || current == Screen::diskCleaning || current == Screen::uninstall;
    return false;
}

bool Sidebar::pillFlows(bool animated, std::optional<Screen> pillKey, Screen key, bool motionEnabled,
                        bool reduceMotion)
{
    // Without an earlier key there is no place to flow from, so a first placement jumps; so does a
    // new placement on the same row, as after a resize.
    return animated && pillKey && *pillKey != key && motionEnabled && !reduceMotion;
}

NavRow* Sidebar::row(Screen screen) const
{
    for (NavRow* row : m_rows) {
        if (row->screen() == screen)
            return row;
    }
    // Null for a screen that has no row, such as the battery on a desktop or a child screen like
    // lighten.
    return nullptr;
}

double Sidebar::pillHead() const
{
    return m_head->value();
}

double Sidebar::pillTail() const
{
    return m_tail->value();
}

void Sidebar::refreshRows()
{
    const int unread = m_inbox.unreadCount();
    for (NavRow* row : m_rows) {
        row->setCurrent(isCurrent(row->screen(), m_router.screen(), m_router.detail()));
        // Each other row gets 0, so one pass both sets and clears badges. The overlay paints
        // badges too and is therefore updated below.
        row->setBadge(row->screen() == Screen::notifications ? unread : 0);
    }
    m_labels->update();
}

void Sidebar::syncPill(bool animated)
{
    NavRow* current = nullptr;
    for (NavRow* row : m_rows) {
        if (row->isCurrent()) {
            current = row;
            break;
        }
    }
    if (!current || current->geometry().isEmpty()) {
        // With no current row, or one without an area, the key is dropped: currentDrop then yields
        // nothing, and the next placement jumps instead of flowing from a stale position.
        m_pillKey.reset();
        update();
        m_labels->update();
        return;
    }
    const QRectF frame = current->geometry();
    const double middle = frame.center().y();
    // Decided before the key is overwritten below, since it compares the old row with the new one.
    const bool flows = pillFlows(animated, m_pillKey, current->screen(), Motion::isEnabled(), Motion::reduceMotion());
    m_pillKey = current->screen();
    m_pillFrame = frame;
    if (flows) {
        // Measured from where the head is now, even in mid-flight: with the head at 200, a target
        // at 244 gives 1 and one at 156 gives -1.
        m_direction = middle >= m_head->value() ? 1 : -1;
        m_head->animateTo(middle, headSpring());
        m_tail->animateTo(middle, tailSpring());
    } else {
        m_head->setValue(middle);
        m_tail->setValue(middle);
    }
    // The frame or the key can change while both ends keep their values, so the repaint is asked
    // for here as well.
    update();
    m_labels->update();
}

std::optional<LiquidPillPainter::Drop> Sidebar::currentDrop(qreal dpr) const
{
    if (!m_pillKey || m_pillFrame.width() <= 0)
        return std::nullopt;
    const DropKey key{m_head->value(), m_tail->value(), m_pillFrame, m_direction, dpr};
    // A resting pill keeps the same key and reuses its drop; a moved end, a new frame or another
    // pixel ratio makes a new one.
    if (!m_drop || m_drop->first != key)
        m_drop.emplace(key, LiquidPillPainter::drop(key.head, key.tail, key.frame, key.direction, key.dpr));
    return m_drop->second;
}

void Sidebar::paintEvent(QPaintEvent* event)
{
    // The glass goes first and the pill over it; the rows are children, so they paint afterwards,
    // and the overlay last.
    GlassPanel::paintEvent(event);
    const std::optional<LiquidPillPainter::Drop> drop = currentDrop(devicePixelRatioF());
    if (!drop)
        return;
    QPainter painter(this);
    LiquidPillPainter::paint(painter, *drop);
}

void Sidebar::resizeEvent(QResizeEvent* event)
{
    GlassPanel::resizeEvent(event);
    if (layout())
        layout()->activate();
    m_labels->setGeometry(rect());
    syncPill(false);
}

void Sidebar::showEvent(QShowEvent* event)
{
    GlassPanel::showEvent(event);
    if (layout())
        layout()->activate();
    // The layout or the current row may have changed while the sidebar was hidden, so the pill is
    // put in place without a flow.
    syncPill(false);
}
