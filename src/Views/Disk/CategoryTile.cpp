/*
 * Builds a clickable tile for one disk category and keeps its look in step with the selection held
 * by the store. The constructor makes the labels, hands them to one of two layouts, then adds a
 * corner control that is placed by hand on resize. Clicks go to the store, whose selectionChanged
 * signal comes back to refresh(), so the tile never records a selection itself. A refused category
 * takes a separate path throughout: it has no check box, size or shadow, and it doesn't react as a
 * whole.
 */
#include "Views/Disk/CategoryTile.h"

#include "Stores/DiskStore.h"
#include "Stores/Router.h"
#include "Design/CircleButton.h"
#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/SoftShadow.h"
#include "Design/StatusChip.h"
#include "Design/Symbols.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal selectedFill = 0.9;
constexpr qreal emptyFill = 0.42;
constexpr qreal emptyBorder = 0.7;
constexpr int cornerInset = 14;

// Both states share blur, offset and radius and differ only in alpha, so a hidden shadow is a
// fully transparent one and refresh() can switch by setting a style.
SoftShadow::Style shadowStyle(bool shown)
{
    QColor color = Theme::shadowColor;
    color.setAlphaF(shown ? 0.2f : 0.f);
    return {color, 14, QPointF(0, 16), CategoryTile::radius};
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    return TextLabel::make(text, font, color, parent);
}

// The lock badge of a refused folder.
class LockBadge final : public QWidget {
public:
    explicit LockBadge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 8), Theme::control);
        Symbols::paint(painter, QRectF(rect()), QStringLiteral("lock"), 12, Theme::inkSecondary, QFont::DemiBold);
    }
};

} // namespace

CategoryTile::CategoryTile(DiskStore& store, Router& router, const CleanCategory& category, bool inlineLayout, QWidget* parent)
    : Pressable(parent)
    , m_store(store)
    , m_router(router)
    , m_category(category)
    , m_inline(inlineLayout)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const bool refused = category.accessDenied;

    // Exactly one of the two marks is made. On a refused tile m_check stays null, and refresh()
    // relies on that to skip the selection state.
    QWidget* mark = nullptr;
    if (refused) {
        mark = new LockBadge(this);
    } else {
        m_check = new CheckBox(CheckBox::State::off, 24, this);
        m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark = m_check;
    }
    QLabel* title = label(category.title, Theme::sans(15, QFont::DemiBold), Theme::ink, this);
    title->setWordWrap(true);
    StatusChip* review = category.review ? new StatusChip(QStringLiteral("À vérifier"), Tone::warn, false, 11.5, this) : nullptr;
    // Starts empty because the text depends on the selection; the refresh() at the end of the
    // constructor fills it.
    m_note = label(QString(), Theme::numberFont(12.5), Theme::inkSecondary, this);
    m_note->setWordWrap(true);
    m_note->setObjectName(QStringLiteral("note"));
    if (!refused) {
        QFont big = Theme::numberFont(22, QFont::DemiBold);
        big.setLetterSpacing(QFont::AbsoluteSpacing, -0.66);
        m_size = label(Format::disk(category.totalSize()), big, Theme::ink, this);
        m_size->setObjectName(QStringLiteral("size"));
    }
    // Labels, chip and mark let the mouse through, so a press on them counts as a press on the
    // tile. This must run before addCorner(): the corner button is also a child and would stop
    // receiving its own clicks if it were caught by this loop.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_inline)
        layOutInline(mark, title, review);
    else
        layOutStacked(mark, title, review);
    addCorner();
    connect(&m_store, &DiskStore::selectionChanged, this, &CategoryTile::refresh);
    refresh();
}

// One line: the mark, the texts, the size, with room on the right for the corner control.
void CategoryTile::layOutInline(QWidget* mark, QLabel* title, QWidget* review)
{
    const bool refused = m_category.accessDenied;
    auto* row = new QHBoxLayout(this);
    // The right margin keeps the texts clear of the corner control, which isn't part of the
    // layout. For the chevron, 58 is the 14 inset, its 30 diameter and a 14 gap; the wider
    // "Autoriser" pill gets 124.
    row->setContentsMargins(16, 14, refused ? 124 : 58, 14);
    row->setSpacing(14);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // The title takes the row's free width: at its hint alone, a wrapping label keeps to a quarter of
    // a long line and breaks a short title early.
    titleRow->addWidget(title, 1);
    if (review)
        titleRow->addWidget(review);
    texts->addLayout(titleRow);
    texts->addWidget(m_note);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    if (m_size)
        row->addWidget(m_size, 0, Qt::AlignVCenter);
}

// Stacked: the mark and the review chip, the texts, the size at the bottom.
void CategoryTile::layOutStacked(QWidget* mark, QLabel* title, QWidget* review)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 14, 14);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(mark);
    top->addStretch();
    if (review)
        top->addWidget(review);
    column->addLayout(top);
    column->addSpacing(8);
    column->addWidget(title);
    column->addWidget(m_note);
    column->addStretch(1);
    column->addSpacing(8);
    if (m_size) {
        m_size->setFixedHeight(30);
        m_size->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        column->addWidget(m_size);
    } else {
        // Reserves what the size label would have taken, its height of 30 plus the column spacing
        // of 4, so refused and ordinary tiles keep the same room at the bottom.
        column->addSpacing(34);
    }
}

// "Autoriser" on a refused folder, the chevron to the files otherwise.
void CategoryTile::addCorner()
{
    const CleanCategory& category = m_category;
    if (category.accessDenied) {
        auto* allow = new PillButton(PillButtonStyle{PillButtonStyle::Kind::secondary, 34, 13.5, false, 14},
                                     QStringLiteral("Autoriser"), this);
        allow->setToolTip(QStringLiteral("Ouvre Paramètres pour donner à Sorvel l'accès complet au disque"));
        connect(allow, &QAbstractButton::clicked, this, [this] { m_store.openFullDiskAccessSettings(); });
        m_corner = allow;
    } else {
        // Opens the category's files.
        auto* chevron = new CircleButton(30, QStringLiteral("chevron.right"), 12, QFont::DemiBold, this);
        chevron->setToolTip(QStringLiteral("Voir les fichiers"));
        chevron->setAccessibleName(QStringLiteral("Voir les fichiers de ") + category.title);
        connect(chevron, &QAbstractButton::clicked, this, [this] {
            // The category is chosen before the screen changes, so the file page already knows
            // what to show when it appears.
            m_store.setOpenCategory(m_category.id);
            m_router.setScreen(Screen::diskCategory);
        });
        m_corner = chevron;
        // Connected only on this branch: a refused tile has no click action of its own, just its
        // button.
        connect(this, &QAbstractButton::clicked, this, [this] { m_store.toggle(m_category); });
        setAccessibleName(category.title + QStringLiteral(", ") + Format::disk(category.totalSize()));
        m_shadow = new SoftShadow(this, shadowStyle(false));
    }
}

// Zero is tested first, so an empty category (0 of 0) reads as off rather than on. With five
// items, 0 gives off, 2 gives mixed and 5 gives on.
CheckBox::State CategoryTile::checkState(size_t selected, size_t count)
{
    if (selected == 0)
        return CheckBox::State::off;
    return selected == count ? CheckBox::State::on : CheckBox::State::mixed;
}

// The selected and total sizes are put before the category's note only for a partial selection.
// With 2 of 5 items both amounts appear; with 0 or 5 the note stands alone, since the size label
// already shows the total. A refused folder shows the access message whatever the counts.
QString CategoryTile::note(const CleanCategory& category, size_t selected, int64_t selectedSize)
{
    if (category.accessDenied)
        return QStringLiteral("Sorvel a besoin de l'accès complet au disque pour voir ce dossier.");
    if (selected > 0 && selected != category.items.size())
        return Format::disk(selectedSize) + QStringLiteral(" sélectionnés sur ") + Format::disk(category.totalSize())
            + QStringLiteral(" · ") + category.note;
    return category.note;
}

QString CategoryTile::accessibilityValue(CheckBox::State state)
{
    switch (state) {
    case CheckBox::State::on: return QStringLiteral("sélectionné");
    case CheckBox::State::mixed: return QStringLiteral("en partie sélectionné");
    case CheckBox::State::off: return QStringLiteral("non sélectionné");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new state is left out.
    return {};
}

CheckBox::State CategoryTile::checkState() const
{
    return checkState(m_store.selectedItems(m_category).size(), m_category.items.size());
}

QString CategoryTile::noteText() const
{
    return m_note->text();
}

// Empty for a refused folder, which has no size label.
QString CategoryTile::sizeText() const
{
    return m_size ? m_size->text() : QString();
}

QColor CategoryTile::fill() const
{
    return Theme::white(!isRefused() && !m_store.selectedItems(m_category).empty() ? selectedFill : emptyFill);
}

// Brings everything that depends on the selection up to date in one pass. The null checks cover
// refused tiles. The final update() is needed because fill and border are read from the store
// while painting, not stored here.
void CategoryTile::refresh()
{
    const size_t selected = m_store.selectedItems(m_category).size();
    m_note->setText(note(m_category, selected, m_store.selectedSize(m_category)));
    if (m_check) {
        const CheckBox::State state = checkState(selected, m_category.items.size());
        m_check->setState(state);
        setAccessibleDescription(accessibilityValue(state));
    }
    if (m_shadow)
        m_shadow->setStyle(shadowStyle(selected > 0));
    update();
}

// An empty shape leaves a refused tile no area of its own to press, while its "Autoriser" button,
// a separate child widget, still works.
QPainterPath CategoryTile::hitShape() const
{
    if (isRefused())
        return {};
    return ContinuousShape::roundedRect(QRectF(rect()), radius);
}

void CategoryTile::resizeEvent(QResizeEvent*)
{
    placeCorner();
}

// No layout manages the corner, so its size and position are set here. It sits 14 from the right
// edge, centred vertically on an inline tile and 14 from the bottom on a stacked one. In a stacked
// tile of 300 by 160, a 30 by 30 control lands at x = 256, y = 116.
void CategoryTile::placeCorner()
{
    if (!m_corner)
        return;
    m_corner->resize(m_corner->sizeHint().expandedTo(m_corner->minimumSize()));
    const int x = width() - cornerInset - m_corner->width();
    const int y = m_inline ? (height() - m_corner->height()) / 2 : height() - cornerInset - m_corner->height();
    m_corner->move(x, y);
    // Keeps the control above sibling widgets it may overlap.
    m_corner->raise();
}

// The fill goes first and the one-pixel edge over it, inside the same rounded shape. The pressed
// opacity affects only this background, because child widgets paint themselves afterwards.
void CategoryTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool some = !isRefused() && !m_store.selectedItems(m_category).empty();
    painter.setOpacity(isPressed() ? 0.9 : 1);
    const QRectF frame(rect());
    painter.fillPath(ContinuousShape::roundedRect(frame, radius), fill());
    ContinuousShape::strokeInside(painter, frame, radius, Theme::white(some ? 1 : emptyBorder), 1);
}
