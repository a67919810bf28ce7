/*
 * Builds the content of the tray panel from the monitor's snapshot, the inbox and the panel state,
 * as either unread notices or the state of the computer. A change in any of the three goes through
 * storesChanged, which rebuilds the whole column, or only sets m_behind if the panel has been
 * opened before and is now hidden. catchUp settles that debt before the panel is measured or
 * shown. Each rebuild replaces every widget and ends with contentChanged, so pointers to the old
 * widgets must not be kept. Clicks act through the stores or through the optional callbacks.
 */
#include "Views/MenuBar/MenuBarPanelView.h"

#include "Stores/InboxStore.h"
#include "Stores/MenuBarPanelState.h"
#include "Design/AppIconView.h"
#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/SorvelLogo.h"
#include "Design/StatusChip.h"
#include "Design/StyledText.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Platform/Clock.h"
#include "System/SystemMonitor.h"
#include "Views/Shared/AppPicture.h"
#include "Views/Notices/InboxCard.h"
#include "Views/MenuBar/MeterTile.h"
#include "Views/MenuBar/PanelBackground.h"
#include "Views/MenuBar/PanelLink.h"
#include "Views/MenuBar/PanelTile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal chipFont = 12.5;
constexpr qreal titleSize = 28;

QLabel* text(const QString& value, const QFont& font, const QColor& color)
{
    return TextLabel::make(value, font, color);
}

// The headline drawn on one line, shrinking to 0.8 of its size before it is cut.
class Headline final : public QWidget {
public:
    Headline(QString plain, QString accent)
        : m_plain(std::move(plain))
        , m_accent(std::move(accent))
    {
        // Measured at full size, so the line keeps its height when the text has to shrink.
        setFixedHeight(int(std::ceil(Theme::title(m_plain, m_accent, {}, titleSize).height())));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        StyledText line = Theme::title(m_plain, m_accent, {}, titleSize);
        // In a width of 252, a line of 280 is scaled by 0.9, from 28 to 25.2. A line of 400 would
        // need 0.63, stops at 0.8 (22.4) and is then elided.
        if (line.width() > width())
            line = Theme::title(m_plain, m_accent, {}, titleSize * std::max(0.8, width() / line.width()));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        line.elided(width()).draw(painter, rect(), Qt::AlignLeft, Theme::ink);
    }

private:
    QString m_plain;
    QString m_accent;
};

QWidget* wrapped(QLayout* layout, QWidget* widget = nullptr)
{
    // The layout's widgets become children of the host. A new host has no parent yet: it gets one
    // when it is added to the column.
    QWidget* host = widget ? widget : new QWidget;
    host->setLayout(layout);
    return host;
}

// The four meters, two by two.
QGridLayout* meterGrid(const SystemSnapshot& snapshot)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const Meter::Kind order[2][2] = {{Meter::Kind::cpu, Meter::Kind::memory}, {Meter::Kind::heat, Meter::Kind::disk}};
    for (int r = 0; r < 2; ++r) {
        // Advances only when a meter is found, so if the snapshot lacks the first of a row, the
        // second takes its place on the left instead of leaving a hole.
        int column = 0;
        for (Meter::Kind kind : order[r]) {
            for (const Meter& meter : snapshot.meters) {
                if (meter.kind == kind) {
                    grid->addWidget(new MeterTile(meter), r, column++);
                    // The first meter of a kind wins; a second of the same kind would take the
                    // other's column.
                    break;
                }
            }
        }
    }
    // Equal stretch shares out the spare width evenly between the two columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

// The app that works the most now, with its share of the processor.
QWidget* busiestTile(const SystemSnapshot& snapshot)
{
    auto* tile = new PanelTile;
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setSpacing(12);
    // Requires a most active app: buildStatus gets here only after row() has answered mostActive,
    // which checks that there is one.
    const AppUsage busiest = *snapshot.mostActive();
    tile->setAccessibleName(QStringLiteral("Le plus actif en ce moment ") + busiest.name);
    tileRow->setContentsMargins(10, 10, 12, 10);
    auto* iconFrame = new QWidget;
    iconFrame->setFixedSize(38, 38);
    auto* icon = new AppIconView(busiest.icon, AppPicture::placeholder(busiest), 44, iconFrame);
    // The 44 icon is centred on its 38 frame, 3 over on each side, and the frame clips that rim,
    // as a parent widget does with its children.
    icon->setGeometry(-3, -3, 44, 44);
    tileRow->addWidget(iconFrame);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(text(QStringLiteral("Le plus actif en ce moment"), Theme::sans(12), Theme::inkSecondary));
    texts->addWidget(text(busiest.name, Theme::sans(14.5, QFont::DemiBold), Theme::ink));
    tileRow->addLayout(texts, 1);
    tileRow->addSpacing(8);
    tileRow->addWidget(text(Format::percent(busiest.cpu), Theme::numberFont(14, QFont::DemiBold), Theme::inkTertiary));
    return tile;
}

} // namespace

MenuBarPanelView::MenuBarPanelView(SystemMonitor& monitor, InboxStore& inbox, MenuBarPanelState& state,
                                   const Clock& clock, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_inbox(inbox)
    , m_state(state)
    , m_clock(clock)
    , m_callbacks(std::move(callbacks))
{
    // sizeHint computes the height for this same width, so the two must stay equal.
    setFixedWidth(panelWidth);
    m_column = new QVBoxLayout(this);
    // The panel sizes the view from its height for the fixed width; the layout bounds nothing.
    m_column->setSizeConstraint(QLayout::SetNoConstraint);
    connect(&m_monitor, &SystemMonitor::snapshotChanged, this, &MenuBarPanelView::storesChanged);
    connect(&m_inbox, &InboxStore::itemsChanged, this, &MenuBarPanelView::storesChanged);
    connect(&m_state, &MenuBarPanelState::showStatusChanged, this, &MenuBarPanelView::storesChanged);
    // Gives the view its content at once, so that it can be measured before it is ever shown.
    rebuild();
}

// Before the first opening m_shown is false, so a change rebuilds even though the view is hidden.
// After that a hidden view only notes that it is behind, however many changes come.
void MenuBarPanelView::storesChanged()
{
    // Once the panel has been open, it is kept between openings: rebuilding it at every sample while
    // nobody sees it would cost as much as an open panel.
    if (m_shown && !isVisible()) {
        m_behind = true;
        return;
    }
    rebuild();
}

// Called by the panel before it measures the view, and again on showing. The second call does
// nothing if the first one rebuilt, because rebuild clears m_behind.
void MenuBarPanelView::catchUp()
{
    if (m_behind)
        rebuild();
}

void MenuBarPanelView::showEvent(QShowEvent* event)
{
    // Never reset: from here on, being hidden means waiting between two openings.
    m_shown = true;
    catchUp();
    QWidget::showEvent(event);
}

MenuBarPanelView::Content MenuBarPanelView::content(int unread, bool showStatus)
{
    // With 3 unread, the notices show unless the user has asked for the status; with 0 unread it
    // is the status in either case.
    return unread > 0 && !showStatus ? Content::notices : Content::status;
}

QString MenuBarPanelView::chipText(int unread)
{
    // The plural starts at 2: 1 gives "1 nouvelle", 2 gives "2 nouvelles".
    return unread < 2 ? QStringLiteral("1 nouvelle") : QString::number(unread) + QStringLiteral(" nouvelles");
}

QString MenuBarPanelView::explanation(const SystemSnapshot& snapshot)
{
    // A fluid machine gets the reassuring line even when the snapshot carries suggestions; they
    // count only in another state.
    if (snapshot.state == MachineState::fluid)
        return QStringLiteral("Rien à faire pour l'instant.");
    return snapshot.suggestions.empty() ? QStringLiteral("Votre ordinateur est très sollicité.")
                                        : QStringLiteral("Une solution vous attend dans Sorvel.");
}

// Picks the single tile under the meters. Its answer is also the guarantee that batteryTile and
// busiestTile rely on when they dereference their optional without checking it.
MenuBarPanelView::Row MenuBarPanelView::row(const SystemSnapshot& snapshot)
{
    // Running on battery comes before any busy app; a plugged-in machine falls through to the app.
    if (snapshot.battery && snapshot.battery->onBattery)
        return Row::battery;
    const std::optional<AppUsage> busiest = snapshot.mostActive();
    // An app at 0.6 gets no tile, one at exactly 1 does.
    if (busiest && busiest->cpu >= 1)
        return Row::mostActive;
    return Row::none;
}

bool MenuBarPanelView::isLow(const BatteryStatus& battery)
{
    // 20 counts as low, 21 does not.
    return battery.percent < 21;
}

QString MenuBarPanelView::duration(int minutes)
{
    return Format::minutes(minutes);
}

QString MenuBarPanelView::batteryDetail(const BatteryStatus& battery, int adviceCount)
{
    // A known remaining time hides the advice count, which matters only without one: 0 gives the
    // reassuring sentence, 1 gives "1 conseil d'économie" and 3 gives "3 conseils d'économie".
    if (battery.minutesRemaining)
        return duration(*battery.minutesRemaining) + QStringLiteral(" restantes");
    if (adviceCount < 1)
        return QStringLiteral("Votre ordinateur est déjà économe");
    return QString::number(adviceCount) + QStringLiteral(" conseil") + (adviceCount == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" d'économie");
}

QString MenuBarPanelView::batteryTimeLeft(const BatteryStatus& battery)
{
    // Empty when the remaining time is unknown.
    return battery.minutesRemaining ? duration(*battery.minutesRemaining) + QStringLiteral(" restantes") : QString();
}

QSize MenuBarPanelView::sizeHint() const
{
    // Wrapped texts take as many lines as the fixed width needs.
    const int height = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(panelWidth)
                                                     : m_column->totalSizeHint().height();
    return {panelWidth, height};
}

// The chip may be null, as before the first measurement: the right side then stays empty.
// Otherwise the returned row becomes its parent.
QWidget* MenuBarPanelView::header(QWidget* chip)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* logo = new SorvelLogo(15, Theme::ink);
    logo->setFixedSize(16, 16);
    row->addWidget(logo);
    row->addWidget(text(QStringLiteral("Sorvel"), Theme::sans(15, QFont::DemiBold), Theme::ink));
    row->addStretch(1);
    row->addSpacing(10);
    if (chip)
        row->addWidget(chip);
    QWidget* host = wrapped(row);
    // The same height with or without a chip, so what lies below does not move when one appears.
    host->setFixedHeight(26);
    return host;
}

void MenuBarPanelView::rebuild()
{
    // A widget may be replaced from inside its own click: it goes once that click is over.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_behind = false;
    // Both buttons belong to the content just removed. m_save is set again only if the battery
    // tile has advice to offer, so it may well stay null.
    m_open = nullptr;
    m_save = nullptr;
    m_content = content(m_inbox.unreadCount(), m_state.showStatus());
    if (m_content == Content::notices)
        buildNotices();
    else
        buildStatus();
    // A widget added to a shown parent shows only on a later turn, and until then the layout leaves
    // it out: the new content is shown now, so that the size read next is the size of all of it.
    if (isVisible()) {
        for (int i = 0; i < m_column->count(); ++i)
            if (QWidget* widget = m_column->itemAt(i)->widget())
                widget->show();
    }
    // Lays the column out now rather than on a later event, so whoever hears contentChanged can
    // already read the new size.
    m_column->activate();
    updateGeometry();
    update();
    Q_EMIT contentChanged();
}

void MenuBarPanelView::buildNotices()
{
    m_column->setContentsMargins(12, 14, 12, 8);
    m_column->setSpacing(0);
    // A copy of the list, so the loop and the count on the chip work on the same items.
    const std::vector<InboxItem> unread = m_inbox.unread();
    QWidget* head = header(new StatusChip(chipText(int(unread.size())), Tone::warn, true, chipFont));
    // 4 more on top of the column's 12 puts the header 16 from the edge, as in the status content,
    // while the cards stay wider.
    head->setContentsMargins(4, 0, 4, 0);
    m_column->addWidget(head);
    m_column->addSpacing(12);
    const QDateTime now = m_clock.now();
    // The chip counts every unread notice, while at most shownNotices of them get a card.
    for (size_t i = 0; i < unread.size() && i < size_t(shownNotices); ++i) {
        const InboxItem& item = unread[i];
        // The id and the target are captured by value because the card's callbacks run long after
        // this local list is gone.
        const QUuid id = item.id;
        const Screen target = InboxCard::screenFor(item.kind);
        auto* card = new InboxCard(
            item, now,
            [this, id, target] {
                // Should the removal trigger a rebuild, this card is taken out of the column
                // during its own click; deleteLater keeps it and this callback alive until the
                // click is over.
                m_inbox.remove(id);
                if (m_callbacks.open)
                    m_callbacks.open(target);
            },
            [this, id] { m_inbox.remove(id); });
        if (i > 0)
            m_column->addSpacing(10);
        m_column->addWidget(card);
    }
    auto* links = new QHBoxLayout;
    links->setContentsMargins(0, 6, 0, 0);
    links->setSpacing(0);
    auto* all = new PanelLink(QStringLiteral("Toutes les notifications"), Theme::ink);
    auto* state = new PanelLink(QStringLiteral("État de l'ordinateur"), Theme::inkSecondary);
    connect(all, &QAbstractButton::clicked, this, [this] {
        m_inbox.markAllRead();
        if (m_callbacks.open)
            m_callbacks.open(Screen::notifications);
    });
    connect(state, &QAbstractButton::clicked, this, [this] {
        m_inbox.markAllRead();
        // Reading everything already empties the notices; this flag also keeps the status on
        // screen if a new notice comes in.
        m_state.setShowStatus(true);
    });
    links->addWidget(all);
    links->addStretch(1);
    links->addSpacing(8);
    links->addWidget(state);
    m_column->addWidget(wrapped(links));
}

void MenuBarPanelView::buildStatus()
{
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    // Empty until the first measurement: the header then has no chip and a waiting line stands in
    // for the figures, but the footer is there all the same.
    const std::optional<SystemSnapshot>& snapshot = m_monitor.snapshot();
    QWidget* chip = nullptr;
    if (snapshot) {
        const bool loaded = snapshot->state == MachineState::loaded;
        // Only the loaded state reads as slowed down; any other is shown as fluid.
        chip = new StatusChip(loaded ? QStringLiteral("Ralenti") : QStringLiteral("Fluide"),
                              loaded ? Tone::warn : Tone::ok, false, chipFont);
    }
    m_column->addWidget(header(chip));

    if (!snapshot) {
        QLabel* waiting = text(QStringLiteral("Première mesure en cours…"), Theme::sans(14), Theme::inkSecondary);
        waiting->setAlignment(Qt::AlignCenter);
        // Keeps some height while there is nothing to show but this line.
        waiting->setMinimumHeight(120);
        m_column->addWidget(waiting);
    } else {
        const bool loaded = snapshot->state == MachineState::loaded;
        m_column->addSpacing(14);
        m_column->addWidget(new Headline(QStringLiteral("Votre ordinateur est"),
                                         loaded ? QStringLiteral("chargé") : QStringLiteral("fluide")));
        m_column->addSpacing(4);
        QLabel* line = text(explanation(*snapshot), Theme::sans(14), Theme::inkSecondary);
        // Wrapping is what makes sizeHint ask for the height at the panel's width; without it a
        // long sentence would need a single line.
        line->setWordWrap(true);
        m_column->addWidget(line);
        m_column->addSpacing(14);
        m_column->addWidget(wrapped(meterGrid(*snapshot)));
        const Row fourth = row(*snapshot);
        // Without a tile its spacing is left out too, so no double gap opens above the footer.
        if (fourth != Row::none) {
            m_column->addSpacing(10);
            m_column->addWidget(fourth == Row::battery ? batteryTile(*snapshot) : busiestTile(*snapshot));
        }
    }
    addStatusFooter();
}

QWidget* MenuBarPanelView::batteryTile(const SystemSnapshot& snapshot)
{
    auto* tile = new PanelTile;
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setSpacing(12);
    // Present by contract: row() answers battery only after checking it.
    const BatteryStatus& battery = *snapshot.battery;
    tileRow->setContentsMargins(10, 10, 10, 10);
    const bool low = isLow(battery);
    tileRow->addWidget(new IconCircle(QStringLiteral("battery.100"), 38, 15, low ? Theme::warnSoft : Theme::okSoft,
                                      low ? Theme::warnInk : Theme::okInk, QFont::Normal));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(text(QStringLiteral("Batterie · ") + QString::number(battery.percent) + Format::nbsp
                              + QStringLiteral("%"),
                          Theme::numberFont(14.5, QFont::DemiBold), Theme::ink));
    // Without the callback there is no advice: the detail then gives the time left or the
    // reassuring sentence.
    const int advice = m_callbacks.batteryAdviceCount ? m_callbacks.batteryAdviceCount(snapshot) : 0;
    texts->addWidget(text(batteryDetail(battery, advice), Theme::numberFont(12), Theme::inkSecondary));
    tileRow->addLayout(texts, 1);
    // The button exists only when there is both advice and something to show it, which is why its
    // click calls the callback without testing it.
    if (advice >= 1 && m_callbacks.showBatteryAdvice) {
        m_save = new PillButton({PillButtonStyle::Kind::primary, 34, 13.5, false, 14.0}, QStringLiteral("Économiser"));
        m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_save, &QAbstractButton::clicked, this, [this] { m_callbacks.showBatteryAdvice(); });
        tileRow->addWidget(m_save, 0, Qt::AlignVCenter);
    }
    return tile;
}

void MenuBarPanelView::addStatusFooter()
{
    m_column->addSpacing(14);
    m_open = new PillButton({PillButtonStyle::Kind::primary, 48, 15, true, std::nullopt}, QStringLiteral("Ouvrir Sorvel"));
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        // Callbacks are optional: an empty std::function would throw when called, so it is tested
        // at the click.
        if (m_callbacks.openMain)
            m_callbacks.openMain();
    });
    m_column->addWidget(m_open);

    auto* links = new QHBoxLayout;
    links->setContentsMargins(0, 6, 0, 0);
    links->setSpacing(0);
    auto* settings = new PanelLink(QStringLiteral("Réglages"), Theme::ink);
    // Without a settings callback the link is disabled, so it does not invite a click that would
    // do nothing.
    settings->setEnabled(bool(m_callbacks.openSettings));
    connect(settings, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.openSettings)
            m_callbacks.openSettings();
    });
    auto* quit = new PanelLink(QStringLiteral("Quitter Sorvel"), Theme::inkSecondary);
    connect(quit, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.quit)
            m_callbacks.quit();
    });
    links->addWidget(settings);
    links->addStretch(1);
    // The stretch pushes the links to the two ends; this keeps at least 8 between them when the
    // width is tight.
    links->addSpacing(8);
    links->addWidget(quit);
    m_column->addWidget(wrapped(links));
}

// Paints only the card; the texts and tiles are child widgets drawn over it.
void MenuBarPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = ContinuousShape::roundedRect(rect(), radius);
    painter.save();
    // The clip keeps the background inside the rounded corners. It is lifted before the border is
    // drawn, so that it cannot cut into the stroke along the same edge.
    painter.setClipPath(card);
    PanelBackground::paint(painter, rect());
    painter.restore();
    ContinuousShape::strokeInside(painter, rect(), radius, Theme::glassBorder, 1);
}
