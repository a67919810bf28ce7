/*
 * Asks for a last confirmation before the store deletes items for good. refresh reads the
 * permanent items of the store's pending scope, sets the title and rebuilds the summary rows; it
 * runs once at construction and again when the selection or the report changes. Ticking the
 * statement enables the delete button, whose click runs confirm: it starts the cleaning, closes
 * the dialog and, if a run started, moves to the cleaning screen. Cancel and Escape close it by
 * clearing the router's modal.
 */
#include "Views/Disk/PermanentDeleteDialog.h"

#include "Stores/Router.h"
#include "Design/CheckBox.h"
#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/Pressable.h"
#include "Design/ShapeFill.h"
#include "Design/SoftShadow.h"
#include "Design/Symbols.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr QColor tileGrey = Theme::srgb(0x6B6B75);

QLabel* text(const QString& value, const QFont& font, const QColor& color, QWidget* parent)
{
    return TextLabel::make(value, font, color, parent);
}

// The grey trash tile with its warning badge over the corner.
class WarningTile final : public QWidget {
public:
    explicit WarningTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(72 + 9 + 18 - 15, 72 + 9 + 18 - 15); // the badge overhangs by 9 + its half
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With a widget 84 wide, (84 - 72) / 2 - 6 = 0: the tile sits flush left and top, and the
        // 12 left over on the right and bottom hold the badge.
        const QRectF tile((width() - 72) / 2.0 - 6, 0, 72, 72);
        painter.fillPath(ContinuousShape::roundedRect(tile, 18), tileGrey);
        const qreal box = Symbols::box(30);
        const QPixmap bin = Symbols::pixmap(QStringLiteral("trash"), 30, Theme::white(), QFont::Normal, devicePixelRatioF());
        // The target is in logical units and the source in the pixmap's own pixels, so a pixmap
        // made for a dense screen is scaled into the same box.
        painter.drawPixmap(QRectF(tile.center().x() - box / 2, tile.center().y() - box / 2, box, box), bin, bin.rect());
        // The centre falls at 72 - 15 + 9 = 66 on both axes, so the white disc of radius 18 ends
        // at 84, exactly the widget's edge. A larger badge needs a larger fixed size or it is
        // clipped.
        const QPointF badge(tile.right() - 15 + 9, tile.bottom() - 15 + 9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::white());
        painter.drawEllipse(badge, 18, 18);
        painter.setBrush(Theme::warn);
        // Drawn over the white disc with a radius 3 smaller, which leaves a white ring between
        // badge and tile.
        painter.drawEllipse(badge, 15, 15);
        const qreal mark = Symbols::box(13);
        const QPixmap bang = Symbols::pixmap(QStringLiteral("exclamationmark"), 13, Theme::white(), QFont::Bold, devicePixelRatioF());
        painter.drawPixmap(QRectF(badge.x() - mark / 2, badge.y() - mark / 2, mark, mark), bang, bang.rect());
    }
};

// The statement the user ticks: the whole row flips it.
class Statement final : public Pressable {
public:
    explicit Statement(QWidget* parent)
        : Pressable(parent)
    {
        // Being checkable makes a click flip the state and emit toggled, which the dialog listens
        // to.
        setCheckable(true);
        setFixedHeight(24);
        // paintEvent draws this same string, so the words on screen and those read by assistive
        // tools cannot differ.
        setAccessibleName(QStringLiteral("J'ai vérifié que je n'en ai plus besoin"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 20 high box starts at 2 to sit centred in the fixed height of 24; the text begins at
        // 30, leaving 10 between them.
        CheckBox::paint(painter, QRectF(0, 2, 20, 20), isChecked() ? CheckBox::State::on : CheckBox::State::off);
        painter.setFont(Theme::sans(15));
        painter.setPen(Theme::ink);
        painter.drawText(QRectF(30, 0, width() - 30, height()), Qt::AlignLeft | Qt::AlignVCenter, accessibleName());
    }
};

// The labels are children of the returned tile, so refresh removes a whole row by deleting the
// tile alone.
QWidget* summaryRow(const PermanentDeleteDialog::Row& row, QWidget* parent)
{
    auto* tile = new ShapeFill(Theme::surfaceMuted, 18, parent);
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(text(row.title, Theme::sans(16), Theme::ink, tile));
    texts->addWidget(text(row.detail, Theme::sans(13.5), Theme::inkSecondary, tile));
    line->addLayout(texts, 1);
    line->addSpacing(8);
    line->addWidget(text(Format::disk(row.size), Theme::numberFont(16), Theme::ink, tile));
    return tile;
}

} // namespace

PermanentDeleteDialog::PermanentDeleteDialog(DiskStore& store, Router& router, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_router(router)
{
    setFixedWidth(cardWidth);
    // Lets the card take keyboard focus, which it needs for keyPressEvent to see Escape.
    setFocusPolicy(Qt::StrongFocus);
    // Cast beside the card in whatever hosts it; it follows the card into the dialog layer.
    new SoftShadow(this, SoftShadow::dialogCard());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 30, 26, 24);
    column->setSpacing(0);
    column->addWidget(new WarningTile(this), 0, Qt::AlignHCenter);
    column->addSpacing(22);
    m_title = text(QString(), Theme::sans(24, QFont::DemiBold), Theme::ink, this);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(8);
    QLabel* explanation =
        text(QStringLiteral("Une fois supprimés, ils ne pourront pas être récupérés, même depuis la corbeille."),
             Theme::sans(15.5), Theme::inkSecondary, this);
    explanation->setAlignment(Qt::AlignHCenter);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    column->addSpacing(18);
    // Left empty here; the refresh call at the end of the constructor fills it, along with the
    // title.
    m_summary = new QVBoxLayout;
    m_summary->setSpacing(6);
    column->addLayout(m_summary);
    column->addSpacing(16);
    auto* statement = new Statement(this);
    statement->setContentsMargins(4, 0, 4, 0);
    // The lambda uses m_delete, which is created further down. That works because the statement
    // starts unticked and nothing toggles it during construction.
    connect(statement, &QAbstractButton::toggled, this, [this](bool on) {
        m_confirmed = on;
        m_delete->setEnabled(on);
    });
    m_statement = statement;
    auto* statementRow = new QHBoxLayout;
    statementRow->setContentsMargins(4, 0, 4, 0);
    statementRow->addWidget(statement);
    column->addLayout(statementRow);
    column->addSpacing(20);
    m_delete = new PillButton(PillButtonStyle{PillButtonStyle::Kind::primary, 52, 16, true, std::nullopt},
                              QStringLiteral("Supprimer définitivement"), this);
    // Matches the unticked statement; from here on only the toggled handler changes it.
    m_delete->setEnabled(false);
    connect(m_delete, &QAbstractButton::clicked, this, &PermanentDeleteDialog::confirm);
    column->addWidget(m_delete);
    column->addSpacing(8);
    m_cancel = new PillButton(PillButtonStyle{PillButtonStyle::Kind::muted, 52, 16, true, std::nullopt},
                              QStringLiteral("Annuler"), this);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_router.setModal(std::nullopt); });
    column->addWidget(m_cancel);

    connect(&m_store, &DiskStore::selectionChanged, this, &PermanentDeleteDialog::refresh);
    connect(&m_store, &DiskStore::reportChanged, this, &PermanentDeleteDialog::refresh);
    // Must come after m_title and m_summary are created, since it writes to both.
    refresh();
}

// A specific question is asked only when a single group is concerned: the trash alone, or phone
// backups alone, singular below two items. Trash together with backups falls through to the
// general wording.
QString PermanentDeleteDialog::title(const std::vector<DiskStore::Permanent>& groups)
{
    if (groups.size() == 1 && groups[0].category.id == CleanCategory::ID::trash)
        return QStringLiteral("Vider la corbeille ?");
    if (groups.size() == 1 && groups[0].category.id == CleanCategory::ID::phoneBackups)
        return groups[0].items.size() < 2 ? QStringLiteral("Supprimer cette sauvegarde ?")
                                          : QStringLiteral("Supprimer ces sauvegardes ?");
    return QStringLiteral("Supprimer définitivement ?");
}

// Turns the groups into summary lines in the order given. The trash is folded into one line, while
// the other groups give one line per item.
std::vector<PermanentDeleteDialog::Row> PermanentDeleteDialog::rows(const std::vector<DiskStore::Permanent>& groups)
{
    std::vector<Row> rows;
    for (const DiskStore::Permanent& group : groups) {
        if (group.category.id == CleanCategory::ID::trash) {
            // Three items of 10, 20 and 30 bytes become one row reading "3 éléments" with a size
            // of 60. The plural starts at two, as French requires, so 0 and 1 stay singular.
            int64_t size = 0;
            for (const CleanItem& item : group.items)
                size += item.size;
            const qsizetype count = qsizetype(group.items.size());
            rows.push_back({QStringLiteral("Corbeille"),
                            QString::number(count) + QStringLiteral(" élément") + (count >= 2 ? QStringLiteral("s") : QString()),
                            size});
            continue;
        }
        for (const CleanItem& item : group.items)
            rows.push_back({item.name, item.detail, item.size});
    }
    return rows;
}

QString PermanentDeleteDialog::shownTitle() const
{
    return m_title->text();
}

void PermanentDeleteDialog::refresh()
{
    const std::vector<DiskStore::Permanent> groups = m_store.permanentItems(m_store.pendingScope);
    m_title->setText(title(groups));
    std::vector<Row> next = rows(groups);
    // The store's signals also fire for changes that leave these rows as they are; comparing
    // title, detail and size avoids rebuilding the widgets then. The count check makes sure that
    // the layout really holds those rows.
    if (next == m_rows && m_summary->count() == int(m_rows.size()))
        return;
    m_rows = std::move(next);
    // takeAt hands over the layout item but not its widget: deleting the item leaves the widget
    // alive as a child of the dialog, so both have to be disposed of.
    while (QLayoutItem* item = m_summary->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const Row& row : m_rows)
        m_summary->addWidget(summaryRow(row, this));
}

void PermanentDeleteDialog::confirm()
{
    // The cleaning screen shows the run this confirmation started, never an earlier one.
    const bool started = m_store.startCleaning(m_store.pendingScope);
    // The dialog closes whether or not a run started; only the change of screen depends on it.
    m_router.setModal(std::nullopt);
    if (started)
        m_router.setScreen(Screen::diskCleaning);
}

void PermanentDeleteDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_router.setModal(std::nullopt);
        return;
    }
    // The base class ignores the key, which lets it travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

void PermanentDeleteDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A plain QWidget subclass paints no background of its own, so the rounded card is filled
    // here, beneath the child widgets.
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 32), Theme::surface);
}
