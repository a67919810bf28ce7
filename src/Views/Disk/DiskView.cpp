/*
 * Switches the screen between a scanning hero and the report's column, driven by the store's
 * signals. rebuild() runs at construction and on each report change: without a report it makes the
 * scanning hero, and with one it removes that hero, makes the report widgets the first time and
 * afterwards just feeds them. refreshSection() decides on its own whether the section shows, since
 * that also depends on the last freed amount. Scans are requested when the screen is shown, or
 * when the app becomes active while a category is refused.
 */
#include "Views/Disk/DiskView.h"

#include "Stores/DiskStore.h"
#include "Design/Entrance.h"
#include "Design/HeaderPill.h"
#include "Design/NacreLoader.h"
#include "Design/ScrollColumn.h"
#include "Design/Theme.h"
#include "Design/CentredText.h"
#include "Views/Disk/DiskHero.h"
#include "Views/Disk/DiskStage.h"
#include "Views/Disk/FreeableSection.h"
#include "Views/Uninstall/UninstallEntryCard.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// In bytes, the same figure as DiskHero::worthCleaning. The test is inclusive, so exactly
// 50,000,000 is enough.
constexpr int64_t worthASection = 50'000'000;

// The loader and "analyse…" in the middle of the empty ring.
QWidget* scanningCentre()
{
    // Made without a parent; setCentreWidget() gives it to the stage, which then owns it.
    auto* centre = new QWidget;
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new NacreLoader(40, 4, centre), 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("analyse…"), centre);
    text->setFont(Theme::sans(13));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Theme::inkSecondary);
    text->setPalette(palette);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return centre;
}

QWidget* makeScanningHero(QWidget* parent)
{
    auto* hero = new QWidget(parent);
    hero->setObjectName(QStringLiteral("scanningHero"));
    auto* column = new QVBoxLayout(hero);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new HeaderPill(QStringLiteral("Analyse du disque…"), nullptr, hero), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* stage = new DiskStage(hero);
    stage->setOrb(0, std::vector<OrbPainter::Segment>{});
    stage->setCentreWidget(scanningCentre());
    column->addWidget(stage);
    column->addSpacing(12);
    column->addWidget(new CentredText(Theme::title(QStringLiteral("Sorvel"), QStringLiteral("analyse"),
                                                    QStringLiteral("votre disque"), 46),
                                       Theme::ink, 0, 10000, hero));
    column->addSpacing(8);
    column->addWidget(new CentredText(
        StyledText({StyledText::Run{QStringLiteral("Quelques secondes : Sorvel mesure ce qui peut être libéré. Rien n'est "
                                                   "supprimé."),
                                    Theme::sans(16)}}),
        Theme::inkSecondary, 4, 540, hero));
    return hero;
}

} // namespace

DiskView::DiskView(DiskStore& store, Router& router, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_router(router)
    , m_clock(clock)
{
    m_column = ScrollColumn::fill(this, 10, 16);

    connect(&m_store, &DiskStore::reportChanged, this, &DiskView::rebuild);
    connect(&m_store, &DiskStore::lastFreedChanged, this, &DiskView::refreshSection);
    // A hidden screen skips this check; showEvent() asks the store again on the next visit.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            appBecameActive();
    });
    // The store may already hold a report, whose signal was sent before this view connected.
    rebuild();
}

// Having no visible category overrides every other reason. Otherwise one reason is enough: with
// 30,000,000 bytes freeable the section stays hidden, unless a category is refused or a last freed
// amount exists, even an amount of 0.
bool DiskView::sectionShown(const DiskReport& report, std::optional<int64_t> lastFreed)
{
    if (FreeableSection::visibleCategories(report).empty())
        return false;
    const bool denied = std::any_of(report.categories.begin(), report.categories.end(),
                                    [](const CleanCategory& category) { return category.accessDenied; });
    return lastFreed.has_value() || report.freeable() >= worthASection || denied;
}

// isHidden() reads the flag that refreshSection() sets on the section itself, so the answer holds
// while the whole screen is off view, when isVisible() would be false.
bool DiskView::showsSection() const
{
    return m_section && !m_section->isHidden();
}

void DiskView::showEvent(QShowEvent*)
{
    m_store.scanIfNeeded();
}

// Without a report no refusal is known, so there is nothing to recheck. With one, a single refused
// category is enough to scan again, because access may have been granted outside the app.
void DiskView::appBecameActive()
{
    const std::optional<DiskReport>& report = m_store.report();
    if (!report)
        return;
    if (std::any_of(report->categories.begin(), report->categories.end(),
                    [](const CleanCategory& category) { return category.accessDenied; }))
        m_store.scan();
}

void DiskView::rebuild()
{
    const std::optional<DiskReport>& report = m_store.report();
    if (!report) {
        // A further signal without a report keeps the hero already on screen instead of adding a
        // second.
        if (!m_scanning) {
            m_scanning = makeScanningHero(m_column->parentWidget());
            m_column->addWidget(m_scanning);
            m_column->addStretch();
            Entrance::appear(m_scanning, 0);
        }
        return;
    }
    if (m_scanning) {
        // The report replaces the scanning hero for good: a later scan keeps the old report on screen.
        while (QLayoutItem* item = m_column->takeAt(0))
            delete item;
        // Deleting the layout items above frees the stretch and the widget's wrapper, not the
        // widget. It is hidden at once so that it doesn't overlap the new content, and destroyed
        // when control is back in the event loop.
        m_scanning->hide();
        m_scanning->deleteLater();
        m_scanning = nullptr;
    }
    // Made once and then reused, so later reports update these widgets in place and the entrances
    // don't play again.
    if (!m_hero) {
        m_hero = new DiskHero(m_store, m_router, m_clock, m_column->parentWidget());
        m_section = new FreeableSection(m_store, m_router, m_column->parentWidget());
        m_column->addWidget(m_hero);
        m_column->addWidget(m_section);
        auto* entryCard = new UninstallEntryCard(m_router, m_column->parentWidget());
        m_column->addWidget(entryCard);
        m_column->addStretch();
        Entrance::appear(m_hero, 0);
        Entrance::appear(m_section, 1);
        Entrance::appear(entryCard, 2);
    }
    m_hero->setReport(*report);
    m_section->setReport(*report);
    refreshSection();
}

// The last freed amount can change before the first report, when there is no section yet.
// rebuild() calls this again once there is one.
void DiskView::refreshSection()
{
    if (m_section && m_store.report())
        m_section->setVisible(sectionShown(*m_store.report(), m_store.lastFreed()));
}
