/*
 * Builds a dialog that lists installed apps with check boxes and hands the ticked ones to the
 * preferences. A worker lists the apps, take keeps those still to offer, and refilter turns the
 * search text into the row indices that Model shows. Model reads the dialog's app list and tick
 * set by reference and RowDelegate paints from Model, so a tick changes one set and repaints its
 * row. Rows are indices into the app list, so a change to that list must be followed at once by
 * refilter. Keys from the search field and from the dialog itself meet in handleKey.
 */
#include "Views/Settings/AddProtectedAppView.h"

#include "Stores/ToastCenter.h"
#include "Stores/Preferences.h"
#include "Stores/Router.h"
#include "Core/LaterTurn.h"
#include "Design/AppIconView.h"
#include "Design/CheckBox.h"
#include "Design/ContinuousShape.h"
#include "Design/PillButton.h"
#include "Design/SectionTitle.h"
#include "Design/SoftShadow.h"
#include "Design/Theme.h"
#include "Views/Settings/AppSearch.h"
#include "Views/Settings/SearchField.h"
#include "Views/Settings/SettingsText.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// The rows shown: the apps the search keeps, each with its tick and its icon, read when first painted.
class AddProtectedAppView::Model final : public QAbstractListModel {
public:
    // The list and the tick set are kept as references to the dialog's own members, so the model
    // sees their changes without a copy but has to be told when to repaint.
    Model(const std::vector<InstalledApps::Entry>& apps, const QSet<QString>& selection, InstalledApps* installed,
          QObject* parent)
        : QAbstractListModel(parent)
        , m_apps(apps)
        , m_selection(selection)
        , m_installed(installed)
    {
    }

    // The reset makes the view drop what it knew of the old rows, since a row number may mean
    // another app after a search.
    void setShown(std::vector<int> shown)
    {
        beginResetModel();
        m_shown = std::move(shown);
        endResetModel();
    }
    [[nodiscard]] const std::vector<int>& shown() const { return m_shown; }
    // Goes from a row to an app through m_shown: with m_shown {2, 5}, row 1 is m_apps[5]. The row
    // must be within m_shown.
    [[nodiscard]] const InstalledApps::Entry& entry(int row) const { return m_apps[size_t(m_shown[size_t(row)])]; }
    [[nodiscard]] bool isSelected(int row) const { return m_selection.contains(entry(row).bundleID); }
    void selectionChanged(int row) { Q_EMIT dataChanged(index(row), index(row)); }

    // Icons are cached by the entry's url, so scrolling and searching do not read one twice. A
    // null icon is cached too, and counts as one read.
    QIcon icon(int row)
    {
        const QString& url = entry(row).url;
        const auto found = m_icons.constFind(url);
        if (found != m_icons.constEnd())
            return *found;
        const QIcon icon = m_installed ? m_installed->icon(url) : QIcon();
        ++m_read;
        m_icons.insert(url, icon);
        return icon;
    }
    [[nodiscard]] int iconsRead() const { return m_read; }

    // A flat list: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An index past the current rows gets an empty value instead of reaching beyond m_shown.
        if (!index.isValid() || index.row() >= int(m_shown.size()))
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return entry(index.row()).name;
        case Qt::AccessibleDescriptionRole:
            return isSelected(index.row()) ? QStringLiteral("sélectionnée") : QStringLiteral("non sélectionnée");
        default:
            return {};
        }
    }

private:
    const std::vector<InstalledApps::Entry>& m_apps;
    const QSet<QString>& m_selection;
    InstalledApps* m_installed;
    std::vector<int> m_shown;
    QHash<QString, QIcon> m_icons;
    int m_read = 0;
};

namespace {

constexpr double iconSide = 36;
constexpr double boxSide = 20;

// Paints one app row with the design's pieces: the tinted rounded rectangle of a ticked row, the icon,
// the name on one line and the check box.
class RowDelegate final : public QStyledItemDelegate {
public:
    // The delegate knows neither the model nor the dialog. It asks for the icon and the tick of a
    // row through these two functions.
    explicit RowDelegate(std::function<QIcon(int)> icon, std::function<bool(int)> selected, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_icon(std::move(icon))
        , m_selected(std::move(selected))
    {
    }

    // 44 is the dialog column's left and right margins of 22, so a row is 416 wide. Its height of
    // 56 is the 52 that is painted plus the 4 of spacing.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {AddProtectedAppView::dialogWidth - 44, AddProtectedAppView::rowHeight + AddProtectedAppView::rowSpacing};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Half the spacing comes off the top and the bottom, so two neighbours end up 4 apart.
        // rowRect makes the same cut and must change with this.
        const double half = AddProtectedAppView::rowSpacing / 2.0;
        const QRectF row = QRectF(option.rect).adjusted(0, half, 0, -half);
        const bool selected = m_selected(index.row());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (selected)
            painter->fillPath(ContinuousShape::roundedRect(row, 20), Theme::control);
        const QRectF icon(row.left() + 10, row.center().y() - iconSide / 2, iconSide, iconSide);
        // An app whose entry names no icon shows the app tile every other list shows for it.
        AppIconView::paint(*painter, icon, m_icon(index.row()), AppIconView::Placeholder::app);
        const QRectF box(row.right() - 14 - boxSide, row.center().y() - boxSide / 2, boxSide, boxSide);
        CheckBox::paint(*painter, box, selected ? CheckBox::State::on : CheckBox::State::off, CheckBox::listStyle());
        const double nameLeft = icon.right() + 14;
        // The name takes what lies between icon and box. In a row 416 wide the icon ends at 46,
        // the name starts at 60 and the box at 382, which leaves the name 314.
        const QRectF name(nameLeft, row.top(), box.left() - 8 - nameLeft, row.height());
        painter->setFont(Theme::sans(16.5));
        painter->setPen(Theme::ink);
        const QString text = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                               int(name.width()));
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    std::function<QIcon(int)> m_icon;
    std::function<bool(int)> m_selected;
};

} // namespace

// Builds the widgets from top to bottom, brings list and button to their empty state, then starts
// the listing. The model has to exist before refilter runs.
AddProtectedAppView::AddProtectedAppView(const Needs& stores, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
{
    setFixedWidth(dialogWidth);
    setAttribute(Qt::WA_NoMousePropagation); // a click on the dialog never reaches the dim layer
    QColor shadow = Theme::ink;
    shadow.setAlphaF(0.25f);
    new SoftShadow(this, {shadow, 30, QPointF(0, 24), radius});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->setSpacing(4);
    auto* title = new SectionTitle(QStringLiteral("Ajouter une app à"), QStringLiteral("protéger"), 23);
    title->setContentsMargins(-4, 0, -4, 0);
    header->addWidget(title);
    header->addWidget(SettingsText::label(
        QStringLiteral("Sorvel ne proposera jamais de la quitter ni de la mettre en pause."), 15, Theme::inkSecondary));
    column->addLayout(header);

    m_search = new SearchField(QStringLiteral("Rechercher une app"), {48, 18, 16, 15, QFont::Medium});
    connect(m_search->edit(), &QLineEdit::textChanged, this, &AddProtectedAppView::refilter);
    // The search field has the keyboard focus, so the filter lets the dialog act on Escape and
    // Return before the field does.
    m_search->edit()->installEventFilter(this);
    column->addWidget(m_search);

    m_model = new Model(m_apps, m_selection, stores.installedApps, this);
    m_list = new QListView;
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RowDelegate([this](int row) { return m_model->icon(row); },
                                            [this](int row) { return m_model->isSelected(row); }, m_list));
    // Holds because sizeHint gives the same size for every row. The view may then measure one row
    // instead of them all.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // Ticks live in m_selection, so the view's own selection stays off.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A click on a row leaves the focus in the search field, so typing, Return and Escape go on
    // working.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The row is turned into an identifier at once, so a tick stays with its app when a search
    // moves the rows.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            toggle(m_model->entry(index.row()).bundleID);
    });
    m_placeholder = SettingsText::label(QStringLiteral("Recherche des apps…"), 15, Theme::inkSecondary, false);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setMinimumHeight(120);
    m_stack = new QStackedWidget;
    // The fixed height keeps the dialog from changing size as the search shortens the list.
    m_stack->setFixedHeight(listHeight);
    // The order of the pages matters: refilter picks the list as index 0 and the placeholder as
    // index 1.
    m_stack->addWidget(m_list);
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->addWidget(m_placeholder, 0, Qt::AlignTop);
    emptyColumn->addStretch(1);
    m_stack->addWidget(empty);
    column->addWidget(m_stack);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_cancel = new PillButton({PillButtonStyle::Kind::muted, 50, 16, true, std::nullopt}, QStringLiteral("Annuler"));
    m_add = new PillButton({PillButtonStyle::Kind::primary, 50, 16, true, std::nullopt}, AppSearch::buttonLabel(0));
    connect(m_cancel, &QAbstractButton::clicked, this, &AddProtectedAppView::cancel);
    connect(m_add, &QAbstractButton::clicked, this, &AddProtectedAppView::add);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_add, 1);
    column->addLayout(buttons);

    // Nothing is listed yet, so this shows the waiting text, and the next call disables the add
    // button.
    refilter();
    refreshButton();

    // The listing reads the application folders: a worker does it, and an answer that comes back after
    // the dialog closed goes nowhere.
    if (InstalledApps* installed = stores.installedApps) {
        // The worker gets its own copy of the InstalledApps object, so it does not use the
        // caller's pointer from another thread.
        takeOnLaterTurn(QtConcurrent::run([installed = *installed] { return installed.all(); }), this,
                        [this](std::vector<InstalledApps::Entry> all) { take(std::move(all)); });
    }
}

// A layout with no height for width answers -1, and the plain size hint is used then.
QSize AddProtectedAppView::sizeHint() const
{
    return {dialogWidth, layout()->heightForWidth(dialogWidth) > 0 ? layout()->heightForWidth(dialogWidth)
                                                                   : layout()->sizeHint().height()};
}

std::vector<int> AddProtectedAppView::shown() const
{
    return m_model->shown();
}

// The position counts the rows the search left, not the entries of m_apps.
QRect AddProtectedAppView::rowRect(int position) const
{
    const QRect item = m_list->visualRect(m_model->index(position));
    return item.adjusted(0, rowSpacing / 2, 0, -rowSpacing / 2);
}

int AddProtectedAppView::iconsRead() const
{
    return m_model->iconsRead();
}

// Receives the worker's answer. The protected apps are read now rather than at opening, so one
// protected in between is left out. m_loaded is set before refilter, which picks the placeholder's
// text by it, and loaded goes out last, when the rows are in place.
void AddProtectedAppView::take(std::vector<InstalledApps::Entry> installed)
{
    m_apps = AppSearch::addable(installed, m_stores.preferences.protectedApps());
    m_loaded = true;
    refilter();
    Q_EMIT loaded();
}

// Runs on each change of the search text and after take. The text goes in untrimmed, as filtered
// trims it. Ticks are not touched, so a hidden app stays ticked.
void AddProtectedAppView::refilter()
{
    m_model->setShown(AppSearch::filtered(m_apps, m_search->text()));
    if (m_model->shown().empty()) {
        // Once the list is in, an empty one (every app protected already) matches nothing.
        m_placeholder->setText(!m_loaded ? QStringLiteral("Recherche des apps…")
                                         : QStringLiteral("Aucune app ne correspond."));
        m_stack->setCurrentIndex(1);
    } else {
        m_stack->setCurrentIndex(0);
    }
}

void AddProtectedAppView::refreshButton()
{
    m_add->setText(AppSearch::buttonLabel(int(m_selection.size())));
    m_add->setEnabled(!m_selection.isEmpty());
    // The label grows from "Ajouter" to "Ajouter (2)", so the layout is told that the button's
    // size hint may have changed.
    m_add->updateGeometry();
}

void AddProtectedAppView::toggle(const QString& bundleID)
{
    if (m_selection.contains(bundleID))
        m_selection.remove(bundleID);
    else
        m_selection.insert(bundleID);
    // Looks for the app among the shown rows to repaint it. If the search hides it, the tick still
    // changes and no row is repainted. The loop goes on after a match, so entries sharing an
    // identifier are all repainted.
    const std::vector<int>& shown = m_model->shown();
    for (size_t row = 0; row < shown.size(); ++row) {
        if (m_apps[size_t(shown[row])].bundleID == bundleID)
            m_model->selectionChanged(int(row));
    }
    refreshButton();
}

void AddProtectedAppView::add()
{
    // Return and Enter arrive here without passing through the button, so its disabled state does
    // not stop them.
    if (m_selection.isEmpty())
        return;
    // The list is made before the dialog closes, as it is built from the dialog's members and the
    // toast's text needs it too.
    const std::vector<ProtectedApp> chosen = AppSearch::chosen(m_apps, m_selection);
    m_stores.preferences.protect(chosen);
    Toast toast;
    toast.text = AppSearch::toastText(chosen);
    toast.duration = toastSeconds;
    // The reference is taken before setModal closes the dialog, so that nothing after that call
    // reads a member of this object.
    ToastCenter& toasts = m_stores.toasts;
    m_stores.router.setModal(std::nullopt);
    toasts.show(std::move(toast));
}

void AddProtectedAppView::cancel()
{
    m_stores.router.setModal(std::nullopt);
}

// Returns true when the key was used. The callers rely on it: keyPressEvent passes on the keys
// refused here, and eventFilter keeps the used ones from the field.
bool AddProtectedAppView::handleKey(int key)
{
    if (key == Qt::Key_Escape) {
        cancel();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        add(); // nothing while no app is ticked
        return true;
    }
    return false;
}

void AddProtectedAppView::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event->key()))
        QWidget::keyPressEvent(event);
}

// Returning true stops the event, so the field receives only the keys that handleKey refuses. The
// cast relies on the type check before it.
bool AddProtectedAppView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search->edit() && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void AddProtectedAppView::showEvent(QShowEvent* event)
{
    // The focus is set on a later turn of the event loop, once this event has been handled. The
    // timer is tied to the field and is dropped if the field goes first.
    QWidget::showEvent(event);
    // The user types at once.
    QTimer::singleShot(0, m_search->edit(), [edit = QPointer<QLineEdit>(m_search->edit())] {
        if (edit)
            edit->setFocus(Qt::OtherFocusReason);
    });
}

void AddProtectedAppView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The radius is the one given to SoftShadow, so surface and shadow keep the same outline.
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), radius), Theme::surface);
}
