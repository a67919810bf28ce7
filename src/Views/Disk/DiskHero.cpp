/*
 * Turns a disk report and the store's selection into one of three button blocks under a shared
 * pill, orb and text, and starts the cleaning. The constructor builds all the blocks once; after
 * that refresh() only changes texts, visibility and enabled states. New reports must be handed in
 * through setReport(), as no report signal is connected here, while selection, scan and
 * freed-amount changes arrive from the store. The static functions decide mode, wording and
 * category from their arguments, so that refresh() and the click handlers follow the same rules.
 */
#include "Views/Disk/DiskHero.h"

#include "Stores/DiskStore.h"
#include "Stores/Router.h"
#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/HeaderPill.h"
#include "Design/PillButton.h"
#include "Design/Pressable.h"
#include "Design/Theme.h"
#include "Platform/Clock.h"
#include "Design/CentredText.h"
#include "Views/Disk/DiskOrbStage.h"
#include "Views/Disk/DiskStage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QChar nbsp(0x00A0);

// The capsule that tells when the disk was last checked.
class LastCheck final : public QLabel {
public:
    explicit LastCheck(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(Theme::sans(14.5, QFont::Medium));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Theme::inkSoft);
        setPalette(palette);
        setContentsMargins(18, 0, 18, 0);
        setFixedHeight(44);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        painter.fillPath(ContinuousShape::capsule(frame), Theme::surfaceMuted);
        ContinuousShape::strokeInside(painter, frame, -1, Theme::white(), 1);
        // Ended before the label paints itself, because two painters cannot be active on one
        // widget at once. The capsule is drawn first so that the text lies over it.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// "voir les fichiers": a link in semibold ink.
class Link final : public Pressable {
public:
    explicit Link(QWidget* parent)
        : Pressable(parent)
    {
        setText(QStringLiteral("voir les fichiers"));
        setAccessibleName(text());
        setToolTip(QStringLiteral("Voir et choisir les fichiers un par un"));
        // Measured with the same size and weight that paintEvent() draws with; the two must change
        // together, or the text is cut or leaves a gap.
        setFixedSize(Theme::textWidth(text(), 13.5, QFont::DemiBold) + 1, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(isPressed() ? 0.72 : 1);
        painter.setFont(Theme::sans(13.5, QFont::DemiBold));
        painter.setPen(Theme::ink);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// Returns a bare holder and hands its row out through inner. It centres nothing by itself: the
// caller adds a stretch before and after its widgets.
QWidget* centredRow(QWidget* parent, QHBoxLayout** inner)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    *inner = row;
    return holder;
}

} // namespace

DiskHero::DiskHero(DiskStore& store, Router& router, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_router(router)
    , m_clock(clock)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pill = new HeaderPill(QString(), nullptr, this);
    column->addWidget(m_pill, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_stage = new DiskStage(this);
    column->addWidget(m_stage);
    column->addSpacing(12);
    m_title = new CentredText(StyledText(), Theme::ink, 0, 10000, this);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_subtitle = new CentredText(StyledText(), Theme::inkSecondary, 4, 540, this);
    column->addWidget(m_subtitle);
    column->addWidget(nothingToCleanRow());
    column->addWidget(cleanedColumn());
    column->addWidget(cleanColumn());

    // Each of these can change the mode, the amounts or the enabled buttons, so all lead to one
    // full refresh. Nothing is refreshed in the constructor itself: the texts stay empty until
    // setReport() or one of these signals.
    connect(&m_store, &DiskStore::selectionChanged, this, &DiskHero::refresh);
    connect(&m_store, &DiskStore::isScanningChanged, this, &DiskHero::refresh);
    connect(&m_store, &DiskStore::lastFreedChanged, this, &DiskHero::refresh);
}

// a. nothing to clean: when the disk was checked, and a new check.
QWidget* DiskHero::nothingToCleanRow()
{
    QHBoxLayout* row = nullptr;
    m_nothingRow = centredRow(this, &row);
    row->setContentsMargins(0, 18, 0, 0);
    row->setSpacing(10);
    row->addStretch();
    m_lastCheck = new LastCheck(m_nothingRow);
    row->addWidget(m_lastCheck);
    m_rescan = new PillButton(PillButtonStyle{PillButtonStyle::Kind::primary, 44, 15, false, 20}, QString(), m_nothingRow);
    connect(m_rescan, &QAbstractButton::clicked, this, [this] { m_store.scan(); });
    row->addWidget(m_rescan);
    row->addStretch();
    return m_nothingRow;
}

// b. cleaned with nothing selected: home, and the files.
QWidget* DiskHero::cleanedColumn()
{
    m_cleanedColumn = new QWidget(this);
    auto* cleaned = new QVBoxLayout(m_cleanedColumn);
    cleaned->setContentsMargins(0, 18, 0, 0);
    cleaned->setSpacing(6);
    m_home = new PillButton(PillButtonStyle{PillButtonStyle::Kind::primary, 52, 16, false, {}},
                            QStringLiteral("Retour à l'accueil"), m_cleanedColumn);
    // buttonWidth is the width inside the padding, so the padding is added once for each side, as
    // for the cleaning button.
    m_home->setFixedWidth(buttonWidth + 2 * int(m_home->style().padding()));
    connect(m_home, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::home); });
    cleaned->addWidget(m_home, 0, Qt::AlignHCenter);
    m_files = new PillButton(PillButtonStyle{PillButtonStyle::Kind::text, 32, 15, false, {}}, QStringLiteral("Voir les fichiers"),
                             m_cleanedColumn);
    connect(m_files, &QAbstractButton::clicked, this, [this] {
        // The category is looked up at the click, not when the button is made, since the selection
        // and the report can change in between. With no category to show, the click does nothing.
        if (const std::optional<CleanCategory> category = filesCategory(m_report, m_store))
            open(*category);
    });
    cleaned->addWidget(m_files, 0, Qt::AlignHCenter);
    return m_cleanedColumn;
}

// c. the cleaning button and the reassurance line.
QWidget* DiskHero::cleanColumn()
{
    m_cleanColumn = new QWidget(this);
    auto* clean = new QVBoxLayout(m_cleanColumn);
    clean->setContentsMargins(0, 18, 0, 0);
    clean->setSpacing(8);
    m_clean = new PillButton(PillButtonStyle{PillButtonStyle::Kind::primary, 52, 16, false, {}}, QString(), m_cleanColumn);
    m_clean->setFixedWidth(buttonWidth + 2 * int(m_clean->style().padding()));
    connect(m_clean, &QAbstractButton::clicked, this, &DiskHero::clean);
    clean->addWidget(m_clean, 0, Qt::AlignHCenter);
    QHBoxLayout* line = nullptr;
    QWidget* reassurance = centredRow(m_cleanColumn, &line);
    line->addStretch();
    m_reassurance = new QLabel(reassurance);
    m_reassurance->setTextFormat(Qt::PlainText);
    m_reassurance->setFont(Theme::sans(13.5));
    QPalette palette = m_reassurance->palette();
    palette.setColor(QPalette::WindowText, Theme::inkSecondary);
    m_reassurance->setPalette(palette);
    line->addWidget(m_reassurance);
    m_link = new Link(reassurance);
    connect(static_cast<Link*>(m_link), &QAbstractButton::clicked, this, [this] {
        if (const std::optional<CleanCategory> category = filesCategory(m_report, m_store))
            open(*category);
    });
    line->addWidget(m_link);
    line->addStretch();
    clean->addWidget(reassurance);
    return m_cleanColumn;
}

// A freed amount wins over everything, even an amount of 0, because the optional is tested and not
// its value. After that, one denied category is enough for toClean: a freeable total of 0 with one
// category denied gives toClean, not nothingToClean, which lets the page ask for access.
DiskHero::Mode DiskHero::mode(const DiskReport& report, std::optional<int64_t> lastFreed)
{
    if (lastFreed)
        return Mode::cleaned;
    const bool denied = std::any_of(report.categories.begin(), report.categories.end(),
                                    [](const CleanCategory& category) { return category.accessDenied; });
    if (report.freeable() >= worthCleaning || denied)
        return Mode::toClean;
    return Mode::nothingToClean;
}

StyledText DiskHero::title(Mode mode, const DiskReport& report)
{
    switch (mode) {
    case Mode::cleaned: return Theme::title(QStringLiteral("Votre disque"), QStringLiteral("s'allège"), QString(), 46);
    case Mode::nothingToClean: return Theme::title(QStringLiteral("Votre disque est"), QStringLiteral("propre"), QString(), 46);
    case Mode::toClean:
        // This mode is also reached through a denied category with little to free, and then the
        // title gives no amount.
        if (report.freeable() >= worthCleaning)
            return Theme::title(Format::disk(report.freeable()) + QStringLiteral(" à"), QStringLiteral("libérer"), QString(), 46);
        return Theme::title(QStringLiteral("Votre"), QStringLiteral("disque"), QString(), 46);
    }
    return {};
}

QString DiskHero::subtitle(Mode mode, const DiskReport& report, std::optional<int64_t> lastFreed)
{
    switch (mode) {
    case Mode::cleaned:
        return Format::disk(lastFreed.value_or(0)) + QStringLiteral(" libérés. Votre disque dispose maintenant de ")
            + Format::disk(report.available) + QStringLiteral(" d'espace libre.");
    case Mode::nothingToClean:
        return QStringLiteral("Rien d'inutile à libérer pour l'instant. Analysez à nouveau de temps en temps, surtout "
                              "après de gros téléchargements.");
    case Mode::toClean:
        // Must test the same threshold as title(), or the headline would announce an amount while
        // the sentence asks for disk access.
        if (report.freeable() >= worthCleaning)
            return QStringLiteral("Un disque presque plein ralentit le système. Gardez au moins 10") + nbsp
                + QStringLiteral("% d'espace libre.");
        return QStringLiteral("Sorvel a besoin de l'accès complet au disque pour voir certains dossiers. Gardez au moins 10")
            + nbsp + QStringLiteral("% d'espace libre.");
    }
    return {};
}

// Picks the category that the files link opens. Denied and empty ones are passed over; the first
// with something selected wins, otherwise the first that was not passed over. With one denied, a
// second with nothing selected and a third with a selection, the result is the third; without that
// selection it is the second. The result is a copy, so it does not depend on the report staying in
// place.
std::optional<CleanCategory> DiskHero::filesCategory(const DiskReport& report, const DiskStore& store)
{
    std::optional<CleanCategory> first;
    for (const CleanCategory& category : report.categories) {
        if (category.accessDenied || category.items.empty())
            continue;
        if (!store.selectedItems(category).empty())
            return category;
        if (!first)
            first = category;
    }
    return first;
}

QString DiskHero::time(const QDateTime& date, const QDateTime& now)
{
    const QString clock = QLocale(QLocale::French, QLocale::France).toString(date.toLocalTime().time(), QStringLiteral("HH:mm"));
    if (date.toLocalTime().date() == now.toLocalTime().date())
        return QStringLiteral("aujourd'hui à ") + clock;
    return clock;
}

QString DiskHero::volumeText(const DiskReport& report)
{
    return report.volumeName + QStringLiteral(" · ") + Format::disk(report.total) + QStringLiteral(" au total");
}

void DiskHero::setReport(const DiskReport& report)
{
    // Stored first, because refresh() and the later clicks read m_report and not the argument.
    m_report = report;
    m_pill->setText(volumeText(report));
    DiskOrbStage::show(*m_stage, report);
    refresh();
}

DiskHero::Mode DiskHero::mode() const
{
    return mode(m_report, m_store.lastFreed());
}

QString DiskHero::headline() const
{
    return m_title->plainText();
}

QString DiskHero::subtitleText() const
{
    return m_subtitle->plainText();
}

QString DiskHero::lastCheckText() const
{
    return m_lastCheck->text();
}

QString DiskHero::reassuranceText() const
{
    // isVisibleTo(this) tells whether the link would show if the hero were shown, so the answer
    // does not depend on the window being open. It is also false while the whole cleaning block is
    // hidden.
    return m_reassurance->text() + (m_link->isVisibleTo(this) ? static_cast<Link*>(m_link)->text() : QString());
}

// The category is set before the screen changes, so it is in place when the category page comes
// up.
void DiskHero::open(const CleanCategory& category)
{
    m_store.setOpenCategory(category.id);
    m_router.setScreen(Screen::diskCategory);
}

void DiskHero::clean()
{
    // Tested here as well as in the button's enabled state, so a direct call obeys the same
    // conditions. The screen test keeps a second call from starting another cleaning once the
    // cleaning screen is up.
    if (m_store.selectedTotal() == 0 || m_store.isScanning() || m_router.screen() == Screen::diskCleaning)
        return;
    m_store.pendingScope = std::nullopt;
    // Items that would be removed for good need a confirmation first, so this branch opens the
    // dialog and starts nothing.
    if (!m_store.permanentItems(std::nullopt).empty()) {
        m_router.setModal(Modal::confirmPermanentDelete);
        return;
    }
    // Started before the screen changes, because the cleaning page shows only a notice while the
    // store has no run.
    m_store.startCleaning(std::nullopt);
    m_router.setScreen(Screen::diskCleaning);
}

void DiskHero::refresh()
{
    const Mode shown = mode();
    const std::optional<int64_t> lastFreed = m_store.lastFreed();
    m_title->setText(title(shown, m_report));
    m_subtitle->setText(StyledText({StyledText::Run{subtitle(shown, m_report, lastFreed), Theme::numberFont(16)}}));
    const bool scanning = m_store.isScanning();
    const int64_t selected = m_store.selectedTotal();
    const bool files = filesCategory(m_report, m_store).has_value();

    // Exactly one of the three blocks is visible at a time. A freed amount with nothing selected
    // shows the cleaned block; selecting a file then swaps it for the cleaning block, though the
    // title still speaks of the cleaned disk. In nothingToClean the selection makes no difference.
    m_nothingRow->setVisible(shown == Mode::nothingToClean);
    m_lastCheck->setText(QStringLiteral("Dernière vérification : ") + time(m_report.date, m_clock.now()));
    m_rescan->setText(scanning ? QStringLiteral("Analyse…") : QStringLiteral("Analyser à nouveau"));
    m_rescan->setEnabled(!scanning);

    m_cleanedColumn->setVisible(shown == Mode::cleaned && selected == 0);
    m_files->setVisible(files);

    m_cleanColumn->setVisible(shown != Mode::nothingToClean && !(shown == Mode::cleaned && selected == 0));
    // The button gives the selected amount while the headline gives the freeable one, so the two
    // can differ. With nothing selected in toClean the button stays visible but disabled.
    m_clean->setText(QStringLiteral("Libérer ") + Format::disk(selected));
    m_clean->setEnabled(selected > 0 && !scanning);
    m_reassurance->setText(files ? QStringLiteral("Rien n'est supprimé sans votre accord · ")
                                 : QStringLiteral("Rien n'est supprimé sans votre accord"));
    m_link->setVisible(files);
}
