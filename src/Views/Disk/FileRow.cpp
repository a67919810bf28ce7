/*
 * Lays out one item as a row: check box, icon or badge, name with an optional warning, detail,
 * size and a button that reveals the file. The store holds the selection and the row keeps no
 * copy: a left click calls toggle(), and refresh() reads the state back by URL when the store
 * signals a change. The enabled flag stops toggling but leaves the reveal button working.
 */
#include "Views/Disk/FileRow.h"

#include "Stores/DiskStore.h"
#include "Design/CheckBox.h"
#include "Design/CircleButton.h"
#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/Pressable.h"
#include "Design/StatusChip.h"
#include "Design/Symbols.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Disk/FileBadge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The app's own icon, a little larger than its slot.
class AppIcon final : public QWidget {
public:
    AppIcon(QIcon icon, QWidget* parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
    {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Starts at -1 and spans 46, so the icon passes each edge of the 44 slot by 1 and the
        // widget clips that rim.
        m_icon.paint(&painter, QRect(-1, -1, 46, 46));
    }

private:
    QIcon m_icon;
};

// The Ignored width policy and zero minimum keep a long text from widening the row: the label
// takes whatever width the layout leaves it. The name and size labels replace this policy after
// the call.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* l = TextLabel::make(text, font, color, parent);
    l->setWordWrap(false);
    l->setMinimumWidth(0);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

} // namespace

FileRow::FileRow(DiskStore& store, CleanItem item, QString symbol, bool enabled, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_item(std::move(item))
    , m_enabled(enabled)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(12);

    m_check = new CheckBox(CheckBox::State::off, 22, this);
    m_check->setAttribute(Qt::WA_TransparentForMouseEvents); // the row takes the click
    m_check->setAccessibleName(QStringLiteral("Sélectionner ") + m_item.name);
    row->addWidget(m_check);

    // An app without a usable icon falls back to the badge. Both widgets are 44 wide, so the texts
    // start at the same place in every row.
    if (m_item.appPath) {
        const QIcon icon = store.iconForFile(*m_item.appPath);
        if (!icon.isNull())
            row->addWidget(new AppIcon(icon, this));
        else
            row->addWidget(new FileBadge(m_item.badge, symbol, this));
    } else {
        row->addWidget(new FileBadge(m_item.badge, symbol, this));
    }

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    QLabel* name = label(m_item.name, Theme::sans(15.5, QFont::DemiBold), Theme::ink, this);
    name->setObjectName(QStringLiteral("name"));
    // Preferred instead of Ignored gives the name its text's width, so the warning chip sits right
    // beside it and the stretch after them takes the rest.
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    name->setMinimumWidth(0);
    first->addWidget(name, 0);
    if (m_item.warning) {
        auto* chip = new StatusChip(*m_item.warning, Tone::warn, false, 11.5, this);
        first->addWidget(chip, 0);
    }
    first->addStretch(1);
    texts->addLayout(first);
    QLabel* detail = label(m_item.detail, Theme::sans(13), Theme::inkSecondary, this);
    detail->setObjectName(QStringLiteral("detail"));
    texts->addWidget(detail);
    row->addLayout(texts, 1);

    QLabel* size = label(Format::disk(m_item.size), Theme::numberFont(15.5, QFont::DemiBold), Theme::ink, this);
    size->setObjectName(QStringLiteral("size"));
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The same fixed width in each row lines the sizes up as a column.
    size->setFixedWidth(int(sizeColumn));
    row->addWidget(size);

    // Shows the item in the file manager.
    m_reveal = new CircleButton(34, QStringLiteral("folder"), 13, QFont::Medium, this);
    m_reveal->setToolTip(QStringLiteral("Afficher dans le gestionnaire de fichiers"));
    m_reveal->setAccessibleName(QStringLiteral("Afficher ") + m_item.name + QStringLiteral(" dans le gestionnaire de fichiers"));
    connect(m_reveal, &QAbstractButton::clicked, this, [this] { m_store.reveal(m_item.url); });
    row->addWidget(m_reveal);

    // The row's own click comes back this way too: toggle() changes the store, and the check box
    // follows only through this signal.
    connect(&m_store, &DiskStore::selectionChanged, this, &FileRow::refresh);
    // A row can be made after its item was selected, as FileList builds rows late, so the state is
    // read once here without waiting for a signal.
    refresh();
}

bool FileRow::isChecked() const
{
    return m_store.selection().contains(m_item.url);
}

// The flag is stored as well as applied, because refresh() sets the check box from it on each
// selection change and mouseReleaseEvent() tests it.
void FileRow::setRowEnabled(bool enabled)
{
    m_enabled = enabled;
    m_check->setEnabled(enabled);
}

QRect FileRow::revealButtonGeometry() const
{
    return m_reveal->geometry();
}

QRect FileRow::checkBoxGeometry() const
{
    return m_check->geometry();
}

void FileRow::refresh()
{
    const bool on = isChecked();
    m_check->setState(on ? CheckBox::State::on : CheckBox::State::off);
    m_check->setAccessibleDescription(on ? QStringLiteral("sélectionné") : QStringLiteral("non sélectionné"));
    m_check->setEnabled(m_enabled);
}

// Acts on release, and only inside the row, so dragging off before letting go cancels the click.
// The check box ignores the mouse, so clicks on it arrive here too.
void FileRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (m_enabled)
        m_store.toggle(m_item);
}
