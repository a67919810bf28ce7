/*
 * Keeps the list of open apps, the optional list of system services and the closing rest row in
 * step with the latest snapshot, the list settings and the live state. Any change in these leads
 * to rebuild, which matches rows to processes by identity, reuses or creates AppRows, retires the
 * leftovers and ends in place, which stacks everything from top to bottom. Rows out of sight only
 * park their reading, and reveal hands it over when a move or resize exposes them. m_motion is set
 * only while a user's choice is being applied; it is null during ordinary samples, which then
 * change the list without animation.
 */
#include "Views/Live/AppsSection.h"

#include "Stores/LiveListSettings.h"
#include "Design/Departure.h"
#include "Design/Entrance.h"
#include "Design/Glide.h"
#include "Design/Motion.h"
#include "Design/PillButton.h"
#include "Design/SectionTitle.h"
#include "Design/StatusChip.h"
#include "Design/Theme.h"
#include "Views/Live/AppRow.h"
#include "Views/Live/LiveRowLayout.h"
#include "Views/Live/LiveState.h"
#include "Views/Live/RestRow.h"
#include "Views/Live/SortPills.h"

#include <QLabel>
#include <QResizeEvent>

namespace {

constexpr int listTop = 10;
constexpr int servicesGap = 18;
// The services enter from, and leave to, 8 pt below their place.
constexpr double servicesDrop = 8;

} // namespace

AppsSection::AppsSection(LiveState& state, LiveListSettings& settings, FactsSource facts, const QIcon& machine,
                         QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_settings(settings)
    , m_facts(std::move(facts))
    , m_pills(new SortPills({settings.sortKey(), settings.ascending()}))
    , m_toggle(new PillButton({PillButtonStyle::Kind::glass, 36, 13.5, false, 16}, QString(), this))
    , m_busy(new StatusChip(QString(), Tone::warn, false, 12.5, this))
    , m_servicesTitle(new SectionTitle(QStringLiteral("Services du"), QStringLiteral("système"), 20, nullptr, this))
    , m_servicesText(new QLabel(this))
    , m_rest(new RestRow(machine, this))
{
    m_title = new SectionTitle(QStringLiteral("Applications"), QStringLiteral("ouvertes"), 20, m_pills, this);
    m_servicesText->setText(QStringLiteral(
        "Ils font partie du système et travaillent en arrière-plan. Sorvel ne touche jamais aux éléments « Système » ; "
        "certaines tâches de fond peuvent être mises en pause."));
    m_servicesText->setWordWrap(true);
    m_servicesText->setFont(Theme::sans(13));
    QPalette palette = m_servicesText->palette();
    palette.setColor(QPalette::WindowText, Theme::inkSecondary);
    m_servicesText->setPalette(palette);
    connect(m_pills, &SortPills::chosen, this, &AppsSection::choose);
    connect(m_toggle, &PillButton::clicked, this, &AppsSection::toggleServices);
    // Settings and state changes all lead to the same full rebuild, so no handler has to update
    // the list itself.
    connect(&m_settings, &LiveListSettings::changed, this, &AppsSection::rebuild);
    connect(&m_state, &LiveState::closedChanged, this, &AppsSection::rebuild);
    connect(&m_state, &LiveState::quittingChanged, this, &AppsSection::rebuild);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

AppsSection::~AppsSection() = default;

void AppsSection::choose(LiveList::SortKey key)
{
    const LiveList::Sort current{m_settings.sortKey(), m_settings.ascending()};
    const LiveList::Sort next = LiveList::choose(current, key);
    // The motion is held just around the setters, so that a rebuild triggered by their changed
    // signal glides the rows; it is cleared afterwards so that the next sample doesn't.
    m_motion = &Motion::selection();
    // The same key only flips the direction: the stored key stays as it was, even unknown.
    if (next.key != current.key)
        m_settings.setSortKey(next.key);
    m_settings.setAscending(next.ascending);
    m_motion = nullptr;
}

void AppsSection::toggleServices()
{
    m_motion = &Motion::quickChange();
    m_settings.setShowServices(!m_settings.showServices());
    m_motion = nullptr;
}

void AppsSection::setSnapshot(const SystemSnapshot& snapshot)
{
    m_snapshot = snapshot;
    rebuild();
}

// Only the inside of each row changes; the rows keep their slots, so nothing is placed again.
void AppsSection::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    for (auto& [key, slot] : m_rows)
        slot.row->setCompact(compact);
    m_rest->setCompact(compact);
}

// Returns the row for one list entry, stamped with the current round so that rebuild's sweep keeps
// it. It reads m_snapshot without a test, so it may be called only after rebuild has checked that
// there is one.
AppRow* AppsSection::rowFor(LiveList::Row&& row, bool service)
{
    // The facts source may be empty, which gives default facts. The three fields set below are
    // always decided here, whatever the source returned.
    AppRowModel::Facts facts = m_facts ? m_facts(row.app) : AppRowModel::Facts{};
    facts.closed = row.closed;
    facts.primary = !service && !row.closed && LiveList::isPrimary(*m_snapshot, row.app);
    facts.quitting = m_state.isQuitting(row.app.identity());
    const ProcessKey key = row.app.identity();
    // Rows are kept from one list to the next in place: a sample reuses every row it still lists.
    const auto it = m_rows.find(key);
    if (it != m_rows.end() && it->second.round != m_round) {
        if (it->second.service == service) {
            AppRow* existing = it->second.row;
            it->second.round = m_round;
            // Taken in once placed, if it is then in sight.
            existing->setPending(std::move(row.app), facts);
            return existing;
        }
        // A process that moved between the app list and the service list gets a new row, since the
        // two kinds arrive and leave differently.
        retire(it->second);
        m_rows.erase(it);
    }
    auto* created = new AppRow(row.app, facts, m_compact, this);
    connect(created, &AppRow::detailRequested, this, &AppsSection::detailRequested);
    connect(created, &AppRow::actionRequested, this, &AppsSection::actionRequested);
    created->resize(width(), int(LiveRowLayout::height));
    // Only service rows make an entrance, and only within a user's change; app rows and ordinary
    // samples just appear.
    if (m_motion && service)
        Entrance::arrive(created, *m_motion, servicesDrop, 1);
    // Shown once placed, so that it starts in its slot rather than gliding there.
    m_rows[key] = {created, service, m_round};
    return created;
}

// After this call the slot's pointer must not be used again, as the row is either deleted or
// handed over to its departure. Both callers erase the map entry straight away.
void AppsSection::retire(const Slot& slot)
{
    if (m_motion && slot.service)
        Departure::leave(slot.row, *m_motion, servicesDrop, 1);
    delete slot.row;
}

void AppsSection::rebuild()
{
    const LiveList::Sort sort{m_settings.sortKey(), m_settings.ascending()};
    // Done before the snapshot test, so the pills show the stored sort even when there is no
    // reading yet.
    m_pills->setSort(sort);
    // The pills' titles follow the sort, and the title's height the pills.
    if (sort != m_pillSort) {
        m_pillSort = sort;
        m_titleHeight = -1;
    }
    if (!m_snapshot)
        return;
    const SystemSnapshot& snapshot = *m_snapshot;
    std::vector<LiveList::Row> rows = LiveList::rows(snapshot.apps, m_state.closed(), sort);
    const std::vector<AppUsage> services = LiveList::services(snapshot.apps, m_state.closed());
    const bool show = m_settings.showServices();
    m_listsServices = show && !services.empty();

    // A new round makes every existing row stale. rowFor stamps those still listed, and the sweep
    // further down removes the ones left with an older number.
    ++m_round;
    m_apps.clear();
    m_services.clear();
    std::vector<AppUsage> live;
    for (LiveList::Row& row : rows) {
        // The app is copied before the row is moved into rowFor, which may move its contents away.
        // Closed rows are left out, so they don't count as listed when the rest is worked out.
        if (!row.closed)
            live.push_back(row.app);
        m_apps.push_back(rowFor(std::move(row), false));
    }
    // With the services folded away no service row is stamped, so the sweep retires those of the
    // previous list.
    if (m_listsServices)
        for (LiveList::Row& row : LiveList::serviceRows(services, sort))
            m_services.push_back(rowFor(std::move(row), true));
    // What this list no longer holds goes.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it->second.round == m_round) {
            ++it;
            continue;
        }
        retire(it->second);
        it = m_rows.erase(it);
    }

    if (m_listsServices) {
        // The rest row covers what the lists don't show, so services count as listed only while
        // their rows are on show.
        std::vector<AppUsage> listed = live;
        listed.insert(listed.end(), services.begin(), services.end());
        m_rest->setRest(LiveList::rest(snapshot, listed), false);
    } else {
        m_rest->setRest(LiveList::rest(snapshot, live), true);
    }

    // The toggle stays while the services are switched on, even with none to list; otherwise the
    // user would have no way to fold them again.
    const bool toggle = show || !services.empty();
    m_toggle->setVisible(toggle);
    m_toggle->setText(LiveList::toggleText(show, int(services.size())));
    m_toggle->setSymbol({show ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 11, QFont::Bold, 8});
    m_toggle->setToolTip(LiveList::toggleHelp(show));
    const int busy = LiveList::busyCount(services);
    // The busy chip stands in for the hidden services, so it goes once they are unfolded.
    m_busy->setVisible(toggle && busy >= 1 && !show);
    m_busy->setText(LiveList::busyText(busy));
    for (QWidget* piece : {static_cast<QWidget*>(m_servicesTitle), static_cast<QWidget*>(m_servicesText)}) {
        // isVisibleTo tells whether the piece would show along with this section, so the test also
        // works before the window is on screen. Pieces already in the right state are skipped,
        // which keeps samples from replaying their motion.
        if (piece->isVisibleTo(this) == m_listsServices)
            continue;
        if (m_motion && m_listsServices)
            Entrance::arrive(piece, *m_motion, servicesDrop, 1);
        else if (m_motion)
            Departure::leave(piece, *m_motion, servicesDrop, 1);
        piece->setVisible(m_listsServices);
    }
    place();
}

// Stacks the pieces downwards, each one starting where the previous left off, and records the
// total as the section's height. The rest row follows the apps while services are folded, and the
// service rows otherwise.
void AppsSection::place()
{
    const int w = width();
    int y = 0;
    // Measured only when marked stale, which rebuild does when the sort changes.
    if (m_titleHeight < 0)
        m_titleHeight = m_title->sizeHint().height();
    Glide::place(m_title, QRect(0, y, w, m_titleHeight));
    y += m_titleHeight + listTop;
    // Between samples a row moves only when its slot changed, and at once; a change the user asked
    // for glides it there. A row still on its way keeps going; a new one starts in its slot.
    const QRect exposed = exposedRect();
    auto put = [this, w](QWidget* row, int top) {
        Glide::to(row, QRect(0, top, w, int(LiveRowLayout::height)), m_motion);
        if (row->isHidden())
            row->show();
    };
    // A row takes in its reading when in sight now or where it goes.
    auto putRow = [&](AppRow* row, int top) {
        put(row, top);
        // Both places are tested because a gliding row may be visible now and end out of sight, or
        // the reverse. Others keep their parked reading for reveal.
        if (row->hasPending() && (exposed.intersects(row->geometry()) || exposed.intersects(Glide::destination(row))))
            row->applyPending();
    };
    for (AppRow* row : m_apps) {
        putRow(row, y);
        y += int(pitch);
    }
    if (!m_listsServices) {
        put(m_rest, y);
        y += int(LiveRowLayout::height);
    } else {
        y -= 8;
    }
    if (m_toggle->isVisible()) {
        y += servicesGap;
        const QSize hint = m_toggle->sizeHint();
        Glide::to(m_toggle, QRect(0, y, hint.width(), hint.height()), m_motion);
        if (m_busy->isVisible()) {
            const QSize chip = m_busy->sizeHint();
            // The chip sits 10 to the right of the toggle, centred on its height: a toggle of 36
            // and a chip of 22 give an offset of 7.
            Glide::place(m_busy, QRect(hint.width() + 10, y + (hint.height() - chip.height()) / 2, chip.width(), chip.height()));
        }
        y += hint.height();
    }
    if (m_listsServices) {
        y += servicesGap;
        const int servicesTitle = m_servicesTitle->sizeHint().height();
        Glide::place(m_servicesTitle, QRect(0, y, w, servicesTitle));
        y += servicesTitle + 4;
        // The text has a margin of 4 on each side, and its wrapped height must be asked for at
        // that same reduced width.
        const int textHeight = m_servicesText->heightForWidth(w - 8);
        Glide::place(m_servicesText, QRect(4, y, w - 8, textHeight));
        y += textHeight + listTop;
        for (AppRow* row : m_services) {
            putRow(row, y);
            y += int(pitch);
        }
        put(m_rest, y);
        y += int(LiveRowLayout::height);
    }
    // The parent layout is told only when the height really changed, which spares a relayout on
    // most samples that keep the same rows.
    if (y != m_height) {
        m_height = y;
        updateGeometry();
    }
}

std::vector<AppRow*> AppsSection::appRows() const
{
    return m_apps;
}

std::vector<AppRow*> AppsSection::serviceRows() const
{
    return m_services;
}

QSize AppsSection::sizeHint() const
{
    return {720, m_height};
}

// The width is ignored: the height is the one place last computed, and a change of width runs
// place again through resizeEvent.
int AppsSection::heightForWidth(int) const
{
    return m_height;
}

void AppsSection::resizeEvent(QResizeEvent* event)
{
    // Only a new width affects the slots. Rows get it directly, with their height kept, before
    // place; a change of height alone can only expose more rows, which reveal handles.
    if (event->size().width() != event->oldSize().width()) {
        for (auto& [key, slot] : m_rows)
            slot.row->resize(width(), slot.row->height());
        place();
    }
    reveal();
}

// Scrolling moves the section inside its parent, which is how rows out of sight come into view.
void AppsSection::moveEvent(QMoveEvent*)
{
    reveal();
}

// Gives the visible part in the section's own coordinates. At each step the origin becomes the
// parent's top left corner seen from here: a section at y = -300 in a parent 600 high gives an
// origin of 300, so 300 to 900 is exposed. The result is empty when a parent clips everything.
QRect AppsSection::exposedRect() const
{
    // Clipped by every parent up to the window, whether or not it is on screen yet.
    QRect exposed = rect();
    QPoint origin;
    for (const QWidget* widget = this; !widget->isWindow() && widget->parentWidget(); widget = widget->parentWidget()) {
        origin -= widget->pos();
        exposed &= QRect(origin, widget->parentWidget()->size());
    }
    return exposed;
}

void AppsSection::reveal()
{
    const QRect exposed = exposedRect();
    // Tests where each row is heading, not where it is now, so a row gliding into view has its
    // figures ready on arrival.
    for (auto& [key, slot] : m_rows)
        if (slot.row->hasPending() && exposed.intersects(Glide::destination(slot.row)))
            slot.row->applyPending();
}
