/*
 * Shows the files of the store's open category and lets the user select and remove them. Store
 * signals drive it: a changed report or open category leads to rebuild(), which makes a waiting,
 * empty or review page, while a changed selection only goes through refreshSelection(). The page
 * is built from a snapshot of the category, whereas counts and sizes are asked of the store each
 * time. act() starts the removal that the category calls for, and m_working locks the controls
 * while files move to the trash.
 */
#include "Views/Disk/DiskCategoryView.h"

#include "Stores/Toast.h"
#include "Stores/ToastCenter.h"
#include "Stores/Router.h"
#include "Design/BackPill.h"
#include "Design/CheckBox.h"
#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/GlassPanel.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/Pressable.h"
#include "Design/ScrollColumn.h"
#include "Design/SoftShadow.h"
#include "Design/SectionTitle.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Disk/DiskColor.h"
#include "Views/Disk/FileList.h"
#include "Views/Disk/FileRow.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const BackPillStyle backStyle{QStringLiteral("chevron.left"), 12, QFont::DemiBold, 20, Theme::ink, QString()};

// The select-all capsule: glass with a white edge, the check box and a label.
class PagePill final : public Pressable {
public:
    // The width is measured once from the text and the paddings, rounded up so the last letter
    // isn't cut, and then fixed. The text therefore can't change after construction.
    PagePill(const QString& text, qreal spacing, qreal leading, qreal trailing, QWidget* parent)
        : Pressable(parent)
        , m_text(text)
        , m_spacing(spacing)
        , m_leading(leading)
        , m_trailing(trailing)
    {
        setAccessibleName(text);
        setFixedHeight(34);
        setFixedWidth(int(std::ceil(m_leading + iconWidth() + m_spacing + Theme::textWidth(text, 13.5, QFont::DemiBold) + m_trailing)));
    }

    [[nodiscard]] QSize sizeHint() const override { return size(); }

    // A plain field with no setter: whoever changes it must call update() to see the result. While
    // it is unset, the box isn't drawn but its room is kept.
    std::optional<CheckBox::State> check;   // the select-all box

protected:
    [[nodiscard]] qreal iconWidth() const { return 20; }
    QPainterPath hitShape() const override { return ContinuousShape::capsule(QRectF(rect())); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressed wins over disabled, and full opacity is left for an enabled pill at rest.
        painter.setOpacity(isPressed() ? 0.72 : isEnabled() ? 1 : 0.5);
        const QRectF frame(rect());
        painter.fillPath(ContinuousShape::capsule(frame), Theme::glassStrong);
        ContinuousShape::strokeInside(painter, frame, frame.height() / 2, Theme::white(), 1);
        const QRectF icon(m_leading, (height() - iconWidth()) / 2, iconWidth(), iconWidth());
        if (check)
            CheckBox::paint(painter, icon, *check);
        painter.setFont(Theme::sans(13.5, QFont::DemiBold));
        painter.setPen(Theme::ink);
        // The rectangle is as wide as the whole pill although it starts after the icon. Left
        // alignment fixes where the text begins, and the constructor's width leaves room for it.
        painter.drawText(QRectF(icon.right() + m_spacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    qreal m_spacing, m_leading, m_trailing;
};

// The category's icon on its coloured glow.
class HeaderIcon final : public QWidget {
public:
    HeaderIcon(QString symbol, QColor color, QWidget* parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
        , m_color(std::move(color))
    {
        setFixedSize(170, 170);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The centre of the 170 square. The gradient fades out at radius 80, inside the ellipse of
        // radius 85, so the ellipse's edge never shows.
        const QPointF centre(85, 85);
        QRadialGradient glow(centre, 80);
        QColor inner = m_color;
        inner.setAlphaF(0.6f);
        // The rim is the same colour at zero alpha, so the glow changes in opacity and not in hue.
        QColor outer = m_color;
        outer.setAlphaF(0);
        glow.setColorAt(0, inner);
        glow.setColorAt(1, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, 85, 85);
        const QImage& shadow = circleShadow(devicePixelRatioF());
        const QMargins reach = SoftShadow::reach(shadowStyle());
        // The shadow image is larger than the 72 circle by its reach on each side. Shifting it
        // back by the left and top reach lines the circle within the image up with the icon
        // painted next.
        painter.drawImage(QPointF(centre.x() - 36 - reach.left(), centre.y() - 36 - reach.top()), shadow);
        IconCircle::paint(painter, QRectF(centre.x() - 36, centre.y() - 36, 72, 72), m_symbol, 28, Theme::white(),
                          Theme::ink, QFont::Normal);
    }

private:
    static SoftShadow::Style shadowStyle()
    {
        return {Theme::srgb(Theme::shadowColor.rgb() & 0xFFFFFF, 0.22), 12, QPointF(0, 14), -1};
    }
    // The circle's shadow, made once per pixel density.
    static const QImage& circleShadow(qreal dpr)
    {
        // Shared by all icons and kept until the program ends, with one image per density met,
        // such as one for 1 and one for 2. It holds because the size and style are constants; if
        // either came to vary, it would have to join the key. The returned reference points into
        // the hash, so use it before another density is inserted.
        static QHash<qreal, QImage> made;
        auto it = made.find(dpr);
        if (it == made.end())
            it = made.insert(dpr, SoftShadow::render(QSize(72, 72), SoftShadow::reach(shadowStyle()), shadowStyle(), dpr));
        return *it;
    }

    QString m_symbol;
    QColor m_color;
};

// A headline on one or more centred lines.
class Headline final : public QWidget {
public:
    Headline(StyledText text, QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
    {
        // The height comes from the full text, while shortening waits until painting, when the
        // width is known. The accessible name keeps the whole text even when the drawn one is cut.
        setFixedHeight(int(std::ceil(m_text.height())));
        setAccessibleName(m_text.plainText());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_text.elided(width()).draw(painter, QRectF(rect()), Qt::AlignHCenter, Theme::ink);
    }

private:
    StyledText m_text;
};

// A small ring turning while the scan runs.
class WaitRing final : public QWidget {
public:
    explicit WaitRing(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::inkSecondary, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree. The arc starts at twelve o'clock and
        // runs 270 degrees clockwise, leaving the upper left quarter open. The inset of 1 is half
        // the pen width, so the stroke stays within the 16 square.
        painter.drawArc(QRectF(1, 1, 14, 14), 90 * 16, -270 * 16);
    }
};

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    return TextLabel::make(text, font, color, parent);
}

} // namespace

DiskCategoryView::DiskCategoryView(DiskStore& store, Router& router, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_router(router)
    , m_toasts(toasts)
{
    // Must exist before the first rebuild(), since clear() puts the page into it.
    m_column = ScrollColumn::fill(this, 10, 0);

    connect(&m_store, &DiskStore::reportChanged, this, &DiskCategoryView::rebuild);
    connect(&m_store, &DiskStore::openCategoryChanged, this, &DiskCategoryView::rebuild);
    connect(&m_store, &DiskStore::selectionChanged, this, &DiskCategoryView::refreshSelection);
    rebuild();
}

// Null when no category is open or the store doesn't find it, which the page shows as waiting. The
// pointer is borrowed from the store, so ask again in each handler rather than keep it; rebuild()
// takes a copy for what must last.
const CleanCategory* DiskCategoryView::category() const
{
    return m_store.openCategory() ? m_store.findCategory(*m_store.openCategory()) : nullptr;
}

// Splits at the last space, so the final word becomes the accented part of the headline: "un deux
// trois" gives "un deux" and "trois". A title without a space is accented whole, with an empty
// first part.
std::pair<QString, QString> DiskCategoryView::titleParts(const QString& title)
{
    const qsizetype space = title.lastIndexOf(QLatin1Char(' '));
    if (space < 0)
        return {QString(), title};
    return {title.left(space), title.mid(space + 1)};
}

// The plural starts at two, as French wants, so 0 and 1 both give "élément".
QString DiskCategoryView::selectionText(int64_t size, int count)
{
    return QStringLiteral("Sélection : ") + Format::disk(size) + QStringLiteral(" · ") + QString::number(count)
        + QStringLiteral(" élément") + (count >= 2 ? QStringLiteral("s") : QString());
}

QString DiskCategoryView::removalNote(CleanCategory::Removal removal)
{
    switch (removal) {
    case CleanCategory::Removal::deleteNow: return QStringLiteral("Ils seront recréés automatiquement si besoin.");
    case CleanCategory::Removal::moveToTrash:
        return QStringLiteral("Les fichiers vont dans la corbeille : vous pourrez les récupérer.");
    case CleanCategory::Removal::deleteForever:
        return QStringLiteral("Suppression définitive : Sorvel vous demandera de confirmer.");
    }
    return {};
}

// The busy text replaces the verb whatever the removal kind, so the working flag is tested first.
QString DiskCategoryView::actionLabel(CleanCategory::Removal removal, bool working)
{
    if (working)
        return QStringLiteral("Un instant…");
    switch (removal) {
    case CleanCategory::Removal::deleteNow: return QStringLiteral("Supprimer");
    case CleanCategory::Removal::moveToTrash: return QStringLiteral("Mettre à la corbeille");
    case CleanCategory::Removal::deleteForever: return QStringLiteral("Supprimer définitivement");
    }
    return {};
}

// When nothing was moved the toast is a short message without a button. Otherwise it carries a
// "Restaurer" label and stays longer, to leave time to use it; the caller must attach the action
// itself. The early return also means the count below is at least 1, so testing for 1 is enough to
// choose singular or plural.
Toast DiskCategoryView::trashedToast(const DiskStore::TrashResult& result)
{
    Toast toast;
    if (result.count <= 0) {
        toast.text = QStringLiteral("Les fichiers n'ont pas pu être déplacés");
        toast.duration = 4;
        return toast;
    }
    toast.text = QString::number(result.count) + QStringLiteral(" fichier")
        + (result.count == 1 ? QStringLiteral(" mis") : QStringLiteral("s mis")) + QStringLiteral(" à la corbeille · ")
        + Format::disk(result.size);
    toast.actionLabel = QStringLiteral("Restaurer");
    toast.duration = 8;
    return toast;
}

// The count matters only on success; a failed restore gives the same message for one file or many.
Toast DiskCategoryView::restoredToast(bool restored, int count)
{
    Toast toast;
    toast.duration = 3;
    if (!restored)
        toast.text = QStringLiteral("Certains fichiers n'ont pas pu être restaurés");
    else if (count < 2)
        toast.text = QStringLiteral("Le fichier est revenu à sa place");
    else
        toast.text = QStringLiteral("Les ") + QString::number(count) + QStringLiteral(" fichiers sont revenus à leur place");
    return toast;
}

void DiskCategoryView::clear()
{
    // These point into the page about to go, so they are cleared first; the accessors and
    // refreshSelection() test for null instead of reaching deleted widgets. The action and
    // selection label are instead covered by the appearance check there.
    m_list = nullptr;
    m_back = m_selectAll = nullptr;
    m_action = nullptr;
    m_selectionLabel = nullptr;
    // The whole page is made anew: nothing of the old one may stay on screen.
    if (m_content) {
        // Deletion is deferred because a rebuild can start from a signal of one of the page's own
        // widgets, which must outlive its handler. Hiding at once keeps the old page from showing
        // beside the new one until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    m_content->setAutoFillBackground(false);
    m_column->addWidget(m_content);
}

namespace {

// The page while the scan runs: the back pill, then the wait.
void addWaiting(QVBoxLayout* column, QWidget* back, QWidget* page)
{
    auto* backRow = new QHBoxLayout;
    backRow->addWidget(back);
    backRow->addStretch();
    column->addLayout(backRow);
    auto* waiting = new QWidget(page);
    waiting->setMinimumHeight(200);
    auto* row = new QHBoxLayout(waiting);
    row->setSpacing(12);
    row->addStretch();
    row->addWidget(new WaitRing(waiting));
    row->addWidget(textLabel(QStringLiteral("Sorvel analyse votre disque…"), Theme::sans(16), Theme::inkSecondary, waiting));
    row->addStretch();
    column->addWidget(waiting);
    column->addStretch();
}

// The header: icon on its glow, title, note and total, with the back pill over its top left.
QWidget* headerOf(const CleanCategory& shown, QWidget* back, QWidget* page)
{
    auto* header = new QWidget(page);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto* icon = new HeaderIcon(shown.symbol, diskColor(shown.id), header);
    // The icon widget is 170 wide and its circle 72, which leaves (170 - 72) / 2 = 49 of glow on
    // each side. Taking 49 off both spacings puts the visible circle 20 below the top and the
    // headline 18 below the circle.
    headerColumn->addSpacing(20 - 49); // the glow reaches past the 72 pt circle
    headerColumn->addWidget(icon, 0, Qt::AlignHCenter);
    headerColumn->addSpacing(18 - 49);
    const auto [plain, accent] = DiskCategoryView::titleParts(shown.title);
    headerColumn->addWidget(new Headline(Theme::title(plain, accent, QString(), 40), header));
    headerColumn->addSpacing(8);
    QLabel* note = textLabel(shown.note + QStringLiteral(" · ") + Format::disk(shown.totalSize()) + QStringLiteral(" au total"),
                             Theme::numberFont(16), Theme::inkSecondary, header);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    note->setMaximumWidth(540);
    note->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The heavy stretch in the middle gives the note nearly all the width up to its maximum of
    // 540; past that, the two equal stretches share the rest and keep it centred.
    auto* noteRow = new QHBoxLayout;
    noteRow->addStretch(1);
    noteRow->addWidget(note, 100);
    noteRow->addStretch(1);
    headerColumn->addLayout(noteRow);
    // The pill floats over the header outside any layout, so its position is set by hand. Raising
    // it keeps it clickable above the header's other widgets where they overlap.
    back->setParent(header);
    back->move(0, 0);
    back->raise();
    return header;
}

// A category found empty.
QWidget* emptyCard(QWidget* page)
{
    auto* card = new GlassPanel(26, Theme::glass, true, page);
    card->setMinimumHeight(140);
    auto* inner = new QVBoxLayout(card);
    QLabel* none = textLabel(QStringLiteral("Rien à libérer ici pour l'instant."), Theme::sans(16), Theme::inkSecondary, card);
    none->setAlignment(Qt::AlignCenter);
    inner->addWidget(none);
    return card;
}

} // namespace

// Decides between three pages. A missing category gives the waiting one, a category without items
// the empty card, and any other the file list with its action bar. Every path sets m_appearance,
// which tells refreshSelection() whether the controls it writes to exist.
void DiskCategoryView::rebuild()
{
    const CleanCategory* found = category();
    // Rebuilt only when what it shows changed; a new selection is drawn in place.
    if (m_back && bool(found) == bool(m_shown)
        && (!found || (found->id == m_shown->id && found->items == m_shown->items)))
        return;
    // A copy of its own, shared with the file list, so the page stays valid when the store
    // replaces its report. It is also what the next rebuild() compares against.
    m_shown = found ? std::make_shared<const CleanCategory>(*found) : nullptr;
    const CleanCategory* shown = m_shown.get();
    clear();
    QWidget* page = m_content;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* back = new BackPill(backStyle, QStringLiteral("Espace disque"), page);
    connect(back, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::disk); });
    m_back = back;

    if (!shown) {
        m_appearance = Appearance::waiting;
        addWaiting(column, back, page);
        return;
    }
    column->addWidget(headerOf(*shown, back, page));
    if (shown->items.empty()) {
        m_appearance = Appearance::empty;
        column->addWidget(emptyCard(page));
        column->addStretch();
        return;
    }
    m_appearance = Appearance::review;
    column->addLayout(fileSection(page));
    column->addWidget(actionBar(*shown, page));
    column->addStretch();
    // The selection label was made empty and the button enabled by default, so both need a first
    // pass once all the controls exist.
    refreshSelection();
}

QLayout* DiskCategoryView::fileSection(QWidget* page)
{
    auto* selectAll = new PagePill(QStringLiteral("Tout sélectionner"), 8, 8, 14, page);
    selectAll->check = CheckBox::State::off;
    connect(selectAll, &QAbstractButton::clicked, this, [this] {
        // Looked up at each click, so the choice acts on the store's present category and not on
        // the one the page was built from.
        const CleanCategory* current = category();
        if (!current || m_working)
            return;
        // A toggle between everything and nothing: with 3 of 5 selected the click selects all 5,
        // and with 5 of 5 it clears them.
        const bool all = !current->items.empty() && size_t(m_store.selectedCount(*current)) == current->items.size();
        m_store.setAll(!all, *current);
    });
    m_selectAll = selectAll;
    auto* files = new QVBoxLayout;
    files->setSpacing(8);
    files->addWidget(new SectionTitle(QStringLiteral("Les"), QStringLiteral("fichiers"), 20, selectAll, page));
    auto* card = new GlassPanel(26, Theme::glass, true, page);
    auto* list = new QVBoxLayout(card);
    list->setContentsMargins(18, 6, 18, 6);
    list->setSpacing(0);
    // m_working is read here as well as in refreshSelection(), so a page rebuilt in the middle of
    // a move to the trash starts with its rows locked.
    m_list = new FileList(m_store, m_shown, !m_working, card);
    list->addWidget(m_list);
    files->addWidget(card);
    return files;
}

QWidget* DiskCategoryView::actionBar(const CleanCategory& shown, QWidget* page)
{
    auto* bar = new GlassPanel(26, Theme::glass, true, page);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(22, 14, 14, 14);
    barRow->setSpacing(18);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_selectionLabel = textLabel(QString(), Theme::numberFont(16, QFont::DemiBold), Theme::ink, bar);
    m_selectionLabel->setObjectName(QStringLiteral("selection"));
    texts->addWidget(m_selectionLabel);
    QLabel* removal = textLabel(removalNote(shown.removal), Theme::sans(13.5), Theme::inkSecondary, bar);
    removal->setObjectName(QStringLiteral("removal"));
    removal->setWordWrap(true);
    texts->addWidget(removal);
    barRow->addLayout(texts, 1);
    m_action = new PillButton(PillButtonStyle{PillButtonStyle::Kind::primary, 52, 16, false, 26},
                              actionLabel(shown.removal, m_working), bar);
    connect(m_action, &QAbstractButton::clicked, this, &DiskCategoryView::act);
    barRow->addWidget(m_action);
    return bar;
}

// Empty on the waiting and empty pages, which have no list.
QList<FileRow*> DiskCategoryView::rows() const
{
    return m_list ? m_list->rows() : QList<FileRow*>();
}

QString DiskCategoryView::selectionLine() const
{
    return m_selectionLabel ? m_selectionLabel->text() : QString();
}

// Updates the review page in place, without making any widget. It runs after a selection change,
// at the end of a rebuild, and whenever m_working flips, since that flag governs the pill, the
// button and the rows together.
void DiskCategoryView::refreshSelection()
{
    const CleanCategory* shown = category();
    // The other two pages have neither selection label nor action button, so going on would use
    // null pointers.
    if (!shown || m_appearance != Appearance::review)
        return;
    const int selected = m_store.selectedCount(*shown);
    const bool all = !shown->items.empty() && size_t(selected) == shown->items.size();
    // The cast holds because m_selectAll is only ever null or the PagePill made in fileSection().
    // A partial selection shows the box as off, as the next click would then select everything.
    if (auto* pill = static_cast<PagePill*>(m_selectAll)) {
        pill->check = all ? CheckBox::State::on : CheckBox::State::off;
        pill->setAccessibleDescription(all ? QStringLiteral("tout est sélectionné") : QString());
        pill->setEnabled(!m_working);
        pill->update();
    }
    m_selectionLabel->setText(selectionText(m_store.selectedSize(*shown), selected));
    m_action->setText(actionLabel(shown->removal, m_working));
    m_action->setEnabled(selected > 0 && !m_working);
    if (m_list)
        m_list->setRowsEnabled(!m_working);
}

void DiskCategoryView::act()
{
    // A copy: acting may replace the report the store holds.
    const std::optional<CleanCategory> shown = m_store.openCategory() ? m_store.category(*m_store.openCategory()) : std::nullopt;
    // Checked here too and not just through the disabled button, so a call by any other way can't
    // start a second or an empty removal.
    if (!shown || m_working || m_store.selectedCount(*shown) == 0)
        return;
    switch (shown->removal) {
    case CleanCategory::Removal::deleteNow:
        // With the cleaning screen already up, a further press must not start another cleaning.
        if (m_router.screen() == Screen::diskCleaning)
            return;
        m_store.startCleaning(shown->id);
        m_router.setScreen(Screen::diskCleaning);
        return;
    case CleanCategory::Removal::deleteForever:
        // Nothing is deleted on this path: the scope is recorded first, then the confirmation
        // opens, so the scope is in place by the time the user answers.
        m_store.pendingScope = shown->id;
        m_router.setModal(Modal::confirmPermanentDelete);
        return;
    case CleanCategory::Removal::moveToTrash:
        break;
    }
    // Busy at once, in this same event: a second press finds the button off.
    m_working = true;
    refreshSelection();
    // The move finishes later, when the page, the toasts or the store may be gone. These pointers
    // turn null in that case, and each is tested before use.
    QPointer<DiskStore> store(&m_store);
    QPointer<ToastCenter> toasts(&m_toasts);
    QPointer<DiskCategoryView> self(this);
    // Bound to the store, not the page: the toast comes even when the user has left meanwhile.
    m_store.trashSelected(*shown).then(&m_store, [self, store, toasts](DiskStore::TrashResult result) {
        if (self) {
            // The flag drops before the refresh, which reads it to enable the controls again.
            self->m_working = false;
            self->refreshSelection();
        }
        Toast toast = trashedToast(result);
        // An undo is offered only if at least one file moved. Whether it is still possible is
        // asked at the press, because things may have changed while the toast was up.
        if (result.count > 0)
            toast.action = [store, toasts, result] {
                if (!store || !toasts || !store->canRestore(result))
                    return;
                const int count = result.count;
                store->restore(result).then(store.data(), [toasts, count](bool restored) {
                    if (toasts)
                        toasts->show(restoredToast(restored, count));
                });
            };
        if (toasts)
            toasts->show(toast);
    });
}
