/*
 * Shows the apps that can be removed as a list that can be searched and sorted. Signals from the
 * store and changes of search or order all end in refresh, which filters and sorts the candidates
 * into m_shown and hands the list one slot per app. Rows that exist are reused by bundle identity;
 * the others are made by makeRow when the list asks for them. A click on a row selects its app in
 * the store and opens the uninstall modal through the router. Loading starts when the view is
 * shown, not when it is built.
 */
#include "Views/Uninstall/UninstallView.h"

#include "Stores/Uninstaller.h"
#include "Stores/Router.h"
#include "Design/BackPill.h"
#include "Design/ContinuousShape.h"
#include "Design/Entrance.h"
#include "Design/HeaderPill.h"
#include "Design/LazyRows.h"
#include "Design/ScrollColumn.h"
#include "Design/SegmentedPills.h"
#include "Design/Skeleton.h"
#include "Design/Symbols.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Platform/Clock.h"
#include "System/LocalizedOrder.h"
#include "Design/CentredText.h"
#include "Views/Uninstall/UninstallRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The ink of the page around the pill, the arrow a shade smaller than the other screens'.
const BackPillStyle backStyle{QStringLiteral("chevron.left"), 11, QFont::DemiBold, std::nullopt, std::nullopt, QString()};

// The search capsule: the magnifying glass, then the field, on a muted capsule with a white edge.
class SearchBox final : public QWidget {
public:
    explicit SearchBox(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(UninstallView::searchHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(8);
        auto* glass = new QWidget(this);
        const qreal box = Symbols::box(15);
        glass->setFixedSize(int(std::ceil(box)), int(std::ceil(box)));
        // The glass is a plain widget painted from this object's eventFilter, which saves a class
        // of its own for one symbol.
        glass->installEventFilter(this);
        m_glass = glass;
        row->addWidget(glass);
        field = new QLineEdit(this);
        field->setFrame(false);
        field->setFont(Theme::sans(15));
        field->setPlaceholderText(QStringLiteral("Rechercher une app"));
        field->setAccessibleName(QStringLiteral("Rechercher une app"));
        QPalette palette = field->palette();
        // The field paints no background, so the capsule drawn by paintEvent shows through behind
        // the text.
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::ink);
        palette.setColor(QPalette::PlaceholderText, Theme::inkSecondary);
        field->setPalette(palette);
        field->setAutoFillBackground(false);
        row->addWidget(field, 1);
    }

    QLineEdit* field;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_glass && event->type() == QEvent::Paint) {
            QPainter painter(m_glass);
            painter.setRenderHint(QPainter::Antialiasing);
            Symbols::paint(painter, QRectF(m_glass->rect()), QStringLiteral("magnifyingglass"), 15,
                           Theme::inkSecondary);
            // Returning true ends the event here, so the widget's own paint handler does not run
            // after the symbol is drawn.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        painter.fillPath(ContinuousShape::capsule(frame), Theme::surfaceMuted);
        ContinuousShape::strokeInside(painter, frame, frame.height() / 2, Theme::white(), 1);
    }

private:
    QWidget* m_glass;
};

QLabel* wrapped(const QString& text, const QFont& font, const QColor& ink, QWidget* parent)
{
    QLabel* label = TextLabel::make(text, font, ink, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The widgets are built and connected before the closing refresh, which writes to the pill, the
// list and the message and so needs all of them in place.
UninstallView::UninstallView(Uninstaller& uninstaller, Router& router, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_uninstaller(uninstaller)
    , m_router(router)
    , m_clock(clock)
{
    QVBoxLayout* column = ScrollColumn::fill(this, 10, 16);
    QWidget* page = column->parentWidget();

    // The header, with the back pill over its top left corner.
    auto* header = new QWidget(page);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 4, 0, 0);
    headerColumn->setSpacing(0);
    m_pill = new HeaderPill(QString(), nullptr, header);
    headerColumn->addWidget(m_pill, 0, Qt::AlignHCenter);
    headerColumn->addSpacing(14);
    headerColumn->addWidget(new CentredText(Theme::title(QStringLiteral("Désinstaller une"), QStringLiteral("app"),
                                                          QString(), 40),
                                             Theme::ink, 0, 10000, header));
    headerColumn->addSpacing(8);
    headerColumn->addWidget(new CentredText(
        StyledText({StyledText::Run{QStringLiteral("Sorvel met l'app et les fichiers qu'elle laisse derrière elle à la "
                                                   "Corbeille. Rien n'est supprimé : tout se restaure."),
                                    Theme::sans(16)}}),
        Theme::inkSecondary, 4, 560, header));
    auto* back = new BackPill(backStyle, QStringLiteral("Espace disque"), header);
    // The back pill is in no layout: it sits at the header's corner without moving the centred
    // texts, and raise keeps it above them.
    back->move(0, 0);
    back->raise();
    connect(back, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::disk); });
    m_back = back;
    column->addWidget(header);

    // Search and order.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(12);
    auto* search = new SearchBox(page);
    m_searchBox = search;
    m_field = search->field;
    connect(m_field, &QLineEdit::textChanged, this, &UninstallView::setSearch);
    tools->addWidget(search, 1);
    QStringList labels;
    // The labels follow the order of allSorts, and the selection handler below turns an index back
    // into a sort through the same array. Segment 0 is selected at first, so the initial m_sort
    // has to be the first entry.
    for (const Sort sort : allSorts)
        labels.append(label(sort));
    m_pills = new SegmentedPills(labels, 0, SegmentedPillsStyle{SegmentedPillsStyle::Kind::segments, pillsHeight, 13.5, false, std::nullopt}, page);
    m_pills->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_pills, &SegmentedPills::selectionChanged, this, [this](int index) { setSort(allSorts[index]); });
    tools->addWidget(m_pills);
    column->addLayout(tools);

    auto* list = new QWidget(page);
    list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(rowGap);
    // While the page's layout catches up with a list that just got shorter, the list stays at the top
    // rather than in the middle of the old height, where no row would be near the view.
    m_list->setAlignment(Qt::AlignTop);
    // The list calls back with an index into m_shown and whether a scroll asked for the row. The
    // flag is inverted because makeRow wants to know whether the row should enter with an
    // animation.
    m_lazy = new LazyRows(rowGap, LazyRows::Gap::space, [this](size_t index, bool scrolled) { return makeRow(index, !scrolled); }, list);
    // Has to match the fixed height the rows give themselves, 8 + 44 + 8 = 60.
    m_lazy->setRowHeight(UninstallRow::rowHeight);
    m_lazy->hide();
    m_list->addWidget(m_lazy);
    m_message = TextLabel::make(QString(), Theme::sans(15), Theme::inkSecondary, list);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(0, 30, 0, 0);
    m_message->hide();
    m_list->addWidget(m_message);
    column->addWidget(list);

    column->addSpacing(4);
    m_footnote = wrapped(QStringLiteral("Les apps qui font partie du système ne sont jamais proposées."),
                         Theme::sans(13), Theme::inkSecondary, page);
    column->addWidget(m_footnote);
    column->addStretch();

    connect(&m_uninstaller, &Uninstaller::candidatesChanged, this, &UninstallView::refresh);
    connect(&m_uninstaller, &Uninstaller::isLoadingChanged, this, &UninstallView::refresh);
    connect(&m_uninstaller, &Uninstaller::isMeasuringChanged, this, &UninstallView::refresh);
    refresh();
}

QString UninstallView::rawValue(Sort sort)
{
    switch (sort) {
    case Sort::size: return QStringLiteral("size");
    case Sort::lastUsed: return QStringLiteral("lastUsed");
    case Sort::name: return QStringLiteral("name");
    }
    // Reached only by a value outside the enumeration, since the switch covers each sort.
    return {};
}

// Searches through rawValue itself, so the two directions cannot drift apart. A text that matches
// no sort gives nullopt, and the caller decides what to use instead.
std::optional<UninstallView::Sort> UninstallView::sortFromRawValue(const QString& raw)
{
    for (const Sort sort : allSorts)
        if (rawValue(sort) == raw)
            return sort;
    return std::nullopt;
}

QString UninstallView::label(Sort sort)
{
    switch (sort) {
    case Sort::size: return QStringLiteral("Taille");
    case Sort::lastUsed: return QStringLiteral("Moins utilisées");
    case Sort::name: return QStringLiteral("Nom");
    }
    return {};
}

// Works on its arguments alone and returns a new list, leaving the store's candidates in their
// order. An empty search keeps them all; otherwise the name has to contain the text, whatever its
// case. The sorts are stable, so apps that compare equal stay in the order they came in.
std::vector<UninstallCandidate> UninstallView::rows(const std::vector<UninstallCandidate>& candidates,
                                                    const QString& search, Sort sort)
{
    std::vector<UninstallCandidate> kept;
    for (const UninstallCandidate& candidate : candidates)
        if (search.isEmpty() || candidate.name.contains(search, Qt::CaseInsensitive))
            kept.push_back(candidate);
    switch (sort) {
    case Sort::size:
        std::stable_sort(kept.begin(), kept.end(), [](const UninstallCandidate& a, const UninstallCandidate& b) {
            // Largest first. An unknown size counts as -1, below a real 0, so the sizes 0, unknown
            // and 500 come out as 500, 0, unknown.
            return a.size.value_or(-1) > b.size.value_or(-1);
        });
        break;
    case Sort::lastUsed:
        std::stable_sort(kept.begin(), kept.end(), [](const UninstallCandidate& a, const UninstallCandidate& b) {
            // Unknown dates come first, ahead of the oldest known one. Two unknown dates must
            // compare as equal, false both ways round, because the sort needs a consistent order;
            // the expression gives that.
            if (!a.lastUsed || !b.lastUsed)
                return !a.lastUsed && b.lastUsed;
            return *a.lastUsed < *b.lastUsed;
        });
        break;
    case Sort::name:
        std::stable_sort(kept.begin(), kept.end(), [](const UninstallCandidate& a, const UninstallCandidate& b) {
            return localizedLess(a.name, b.name);
        });
        break;
    }
    return kept;
}

void UninstallView::setSearch(const QString& search)
{
    if (m_search == search)
        return;
    // Stored before the field is written: setText emits textChanged, which calls this method
    // again, and that inner call has to find the search unchanged and return. Typing takes the
    // same path, with the field already up to date.
    m_search = search;
    if (m_field->text() != search)
        m_field->setText(search);
    refresh();
}

void UninstallView::setSort(Sort sort)
{
    if (m_sort == sort)
        return;
    // Stored before the pills are moved, for the same reason as in setSearch: a selection they
    // report back finds the sort unchanged and stops there.
    m_sort = sort;
    const int index = int(std::find(std::begin(allSorts), std::end(allSorts), sort) - std::begin(allSorts));
    if (m_pills->selectedIndex() != index)
        m_pills->setSelectedIndex(index);
    refresh();
}

// Holds just the rows made so far, so it can be shorter than the list of apps. The cast relies on
// makeRow being the one source of rows for m_lazy.
std::vector<UninstallRow*> UninstallView::shownRows() const
{
    std::vector<UninstallRow*> made;
    for (QWidget* row : m_lazy->madeRows())
        made.push_back(static_cast<UninstallRow*>(row));
    return made;
}

QString UninstallView::message() const
{
    // Tests the message's own hidden flag, so the answer does not depend on the view being on
    // screen.
    return m_message->isHidden() ? QString() : m_message->text();
}

QString UninstallView::footnote() const
{
    return m_footnote->text();
}

void UninstallView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs each time the view is shown and leaves it to the store to decide whether there is
    // anything to load.
    m_uninstaller.loadIfNeeded();
}

void UninstallView::showPlaceholders()
{
    // refresh may run several times during one load; without this test each run would add another
    // set of placeholders.
    if (!m_placeholders.empty())
        return;
    for (int i = 0; i < placeholderCount; ++i) {
        auto* skeleton = new Skeleton(22, m_list->parentWidget());
        skeleton->setFixedHeight(placeholderHeight);
        // Inserted from position 0 on, so they stand above m_lazy and m_message, which stay in the
        // layout behind them.
        m_list->insertWidget(i, skeleton);
        m_placeholders.push_back(skeleton);
    }
}

// Does nothing when there are no placeholders, so refresh can call it on each run outside loading.
void UninstallView::clearPlaceholders()
{
    for (QWidget* skeleton : m_placeholders) {
        m_list->removeWidget(skeleton);
        skeleton->hide();
        skeleton->deleteLater();
    }
    m_placeholders.clear();
}

// Makes the row for one entry of m_shown, so index has to be within the present list, and m_shown
// has to be set before the list is given its slots.
UninstallRow* UninstallView::makeRow(size_t index, bool enters)
{
    const UninstallCandidate& candidate = m_shown[index];
    auto* row = new UninstallRow(candidate, m_uninstaller.icon(candidate), m_clock.now(), m_lazy);
    connect(row, &UninstallRow::uninstallClicked, this, [this](const UninstallCandidate& picked) {
        // The app is selected before the modal opens, because the dialog draws nothing while no
        // app is selected.
        m_uninstaller.select(picked);
        m_router.setModal(Modal::uninstall);
    });
    // A row enters when the list brings it, not when a scroll reaches a row that was there all along.
    if (enters)
        Entrance::appear(row, int(index) + 1);
    // Recorded under the app's identity, which is how the next refresh finds the row and keeps it.
    m_rows.insert(candidate.bundleID, row);
    return row;
}

void UninstallView::refresh()
{
    // Counts all the candidates, not the ones that match the search, so the number stays put while
    // the user types.
    m_pill->setText(m_uninstaller.isMeasuring()
                        ? QStringLiteral("Mesure des apps…")
                        : QString::number(m_uninstaller.candidates().size()) + QStringLiteral(" apps installées"));

    const bool loading = m_uninstaller.isLoading();
    // While loading the list is treated as empty, so the rows of the previous load are dropped
    // below and the placeholders take their place.
    m_shown = loading ? std::vector<UninstallCandidate>() : rows(m_uninstaller.candidates(), m_search, m_sort);

    // Rows are kept by identity: one that stays is updated in place, moves to its new place when it
    // is near the view, and does not enter again. Rows not made yet are made from m_shown when they
    // come near the view.
    QHash<QString, UninstallRow*> kept;
    // A null slot stands for an app whose row has not been made yet.
    std::vector<QWidget*> slots(m_shown.size(), nullptr);
    const QDateTime now = m_clock.now();
    for (size_t index = 0; index < m_shown.size(); ++index) {
        const UninstallCandidate& candidate = m_shown[index];
        // take removes the row from m_rows, so what is left there after the loop belongs to apps
        // no longer shown. If A, B and C had rows and the list is now A, C and D, then A and C get
        // slots 0 and 1, slot 2 stays null for D, and B is left over.
        if (UninstallRow* row = m_rows.take(candidate.bundleID)) {
            row->setCandidate(candidate, now);
            kept.insert(candidate.bundleID, row);
            slots[index] = row;
        }
    }
    for (UninstallRow* gone : std::as_const(m_rows)) {
        // Hidden at once, deleted once control is back in the event loop, so a refresh set off by
        // a row's own signal does not destroy it in the middle of its handler.
        gone->hide();
        gone->deleteLater();
    }
    m_rows = std::move(kept);

    if (loading)
        showPlaceholders();
    else
        clearPlaceholders();
    m_lazy->setVisible(!m_shown.empty());
    // Comes after m_shown and m_rows have their new contents: the list may ask makeRow for rows,
    // and that reads the one and adds to the other.
    m_lazy->setSlots(std::move(slots));

    // The message is for a finished load with nothing to show, and it tells apart a store without
    // apps from a search without a match.
    if (loading || !m_shown.empty()) {
        m_message->hide();
    } else {
        m_message->setText(m_search.isEmpty()
                               ? QStringLiteral("Aucune app à désinstaller : Sorvel ne propose jamais les apps du système.")
                               : QStringLiteral("Aucune app ne correspond à « ") + m_search + QStringLiteral(" »."));
        m_message->show();
    }
}
