/*
 * Builds the startup screen once and then keeps it in step with the store. The constructor runs
 * the builders from top to bottom, and followStore() connects five store signals to the single
 * refresh(), which recomputes every derived value from the current entries. Presses go the other
 * way: the suggestions button and the cards only call the store, and the screen moves when its
 * signals come back. refreshCards() matches widgets to entries by id, with m_order holding the
 * sequence and m_cards the widget for each id. Showing the screen asks the store to load.
 */
#include "Views/Startup/StartupView.h"

#include "Stores/StartupStore.h"
#include "Design/AdaptiveGrid.h"
#include "Design/Card.h"
#include "Design/ContinuousShape.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/ScrollColumn.h"
#include "Design/SectionTitle.h"
#include "Design/StatusChip.h"
#include "Design/Symbols.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Startup/LoginItemsAccessCard.h"
#include "Views/Startup/StartupCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSize capsuleSize(26, 10);
constexpr int capsuleSpacing = 4;
constexpr int pillHeight = 52;
constexpr int medallionSide = 72;
constexpr int medallionRing = 8;

QLabel* text(const QString& value, const QFont& font, const QColor& ink)
{
    return TextLabel::make(value, font, ink);
}

// Three capsules for the positions 1 to 3: those up to the level in the level's colour, the rest bare.
class ImpactGauge final : public QWidget {
public:
    ImpactGauge()
    {
        // Three capsules and the two gaps between them: 26 * 3 + 4 * 2 = 86 wide, 10 high.
        setFixedSize(capsuleSize.width() * 3 + capsuleSpacing * 2, capsuleSize.height());
    }
    void setLevel(int level)
    {
        m_level = level;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One colour serves all the lit capsules: ok at level 1, warn at levels 2 and 3, the same
        // split refresh() uses for the level chip's tone.
        const QColor lit = m_level == 1 ? Theme::ok : Theme::warn;
        for (int position = 1; position <= 3; ++position) {
            // Capsules start at x = 0, 30 and 60. At level 2 the first two are painted in the
            // warning colour and the third, being above the level, in the track colour.
            const QRectF capsule((position - 1) * (capsuleSize.width() + capsuleSpacing), 0, capsuleSize.width(),
                                 capsuleSize.height());
            painter.fillPath(ContinuousShape::capsule(capsule), position > m_level ? Theme::track : lit);
        }
    }

private:
    int m_level = 1;
};

// The pill that stands where the suggestions button was: a check mark and a few words, not a button.
class AppliedPill final : public QWidget {
public:
    AppliedPill() { setFixedHeight(pillHeight); }
    void setText(const QString& value)
    {
        m_text = value;
        // The parts are left margin, symbol, gap, text and right margin. paintEvent() subtracts
        // the same 20, 8 and 20, which leaves the text its measured width, so these numbers and
        // the font size and weight must be changed in both places.
        setFixedWidth(20 + symbolWidth() + 8 + Theme::textWidth(m_text, 16, QFont::Medium) + 20);
        update();
    }
    [[nodiscard]] const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousShape::capsule(QRectF(rect())), Theme::okSoft);
        const QString symbol = QStringLiteral("checkmark");
        const QRectF mark(20, 0, symbolWidth(), height());
        Symbols::paint(painter, mark, symbol, 13, Theme::okInk, QFont::Bold);
        painter.setFont(Theme::sans(16, QFont::Medium));
        painter.setPen(Theme::okInk);
        painter.drawText(QRectF(mark.right() + 8, 0, width() - mark.right() - 8 - 20, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    // Rounded up to a whole pixel, so the fixed width never falls short of the symbol's box. Size
    // 13 is also the size the check mark is painted at.
    static int symbolWidth() { return int(std::ceil(Symbols::box(13))); }
    QString m_text;
};

// The check mark on the brand gradient, in its ring of control grey.
class Medallion final : public QWidget {
public:
    // The ring is added on both sides: 72 + 2 * 8 = 88. The disc painted over the grey circle
    // starts at 8, leaving an even ring around it.
    Medallion() { setFixedSize(medallionSide + 2 * medallionRing, medallionSide + 2 * medallionRing); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::control);
        painter.drawEllipse(QRectF(rect()));
        const QRectF inner(medallionRing, medallionRing, medallionSide, medallionSide);
        // The gradient follows the diagonal of the inner square, so its two end colours lie at
        // opposite corners, just outside the disc itself.
        QLinearGradient gradient(inner.topLeft(), inner.bottomRight());
        gradient.setColorAt(0, Theme::gradientStart);
        gradient.setColorAt(1, Theme::gradientEnd);
        painter.setBrush(gradient);
        painter.drawEllipse(inner);
        const QString symbol = QStringLiteral("checkmark");
        Symbols::paint(painter, inner, symbol, 30, Theme::white(), QFont::DemiBold);
    }
};

} // namespace

int StartupView::enabledCount(const std::vector<StartupEntry>& entries)
{
    return int(std::count_if(entries.begin(), entries.end(), [](const StartupEntry& e) { return e.enabled; }));
}

std::vector<StartupEntry> StartupView::suggestions(const std::vector<StartupEntry>& entries)
{
    // Copies are returned, so the result does not depend on the store's list staying unchanged.
    // The store's order is kept.
    std::vector<StartupEntry> suggested;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(suggested),
                 [](const StartupEntry& e) { return e.isSuggested(); });
    return suggested;
}

int StartupView::impactLevel(const std::vector<StartupEntry>& entries)
{
    // Only entries switched on weigh in, each by the numeric value of its impact, so those values
    // and the thresholds below belong together.
    int sum = 0;
    for (const StartupEntry& e : entries)
        if (e.enabled)
            sum += int(e.impact);
    // A sum of 5 gives level 1, 6 and 10 give level 2, and 11 gives level 3. With nothing switched
    // on the sum is 0 and the level is 1.
    return sum < 6 ? 1 : sum <= 10 ? 2 : 3;
}

QString StartupView::countText(int enabledCount)
{
    // The plural starts at two, as French requires: 0 and 1 both take "app s'ouvre", 2 takes "apps
    // s'ouvrent".
    return QString::number(enabledCount)
           + (enabledCount > 1 ? QStringLiteral(" apps s'ouvrent au démarrage") : QStringLiteral(" app s'ouvre au démarrage"));
}

QString StartupView::levelText(int level)
{
    return level == 1 ? QStringLiteral("Faible") : level == 2 ? QStringLiteral("Moyen") : QStringLiteral("Fort");
}

QString StartupView::appliedLine(int appliedCount)
{
    // Zero has its own sentence, so the line under the button or pill is never blank. A count of 3
    // gives "3 apps désactivées · réactivables ici".
    if (appliedCount == 0)
        return QStringLiteral("Les apps restent installées");
    return QString::number(appliedCount) + QStringLiteral(" app")
           + (appliedCount == 1 ? QStringLiteral(" désactivée") : QStringLiteral("s désactivées"))
           + QStringLiteral(" · réactivables ici");
}

StartupView::StartupView(StartupStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    // The order of the calls below is the order on screen. followStore() has to come last: it runs
    // the first refresh(), which dereferences widgets that the builders and the access card line
    // assign, and those pointers have no value before that.
    QVBoxLayout* column = ScrollColumn::fill(this, 8, 22);
    column->setContentsMargins(4, 4, 4, 8);
    addTitles(column);
    addSummary(column);
    m_access = new LoginItemsAccessCard(m_store);
    column->addWidget(m_access);
    addOptimizedCard(column);
    addEntries(column);
    addFooter(column);
    followStore();
}

void StartupView::addTitles(QVBoxLayout* column)
{
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new SectionTitle(QStringLiteral("Ouverture au"), QStringLiteral("démarrage"), 30));
    QLabel* subtitle = text(QStringLiteral("Moins d'apps s'ouvrent au démarrage, plus votre ordinateur est vite prêt."),
                            Theme::sans(14.5), Theme::inkSecondary);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    column->addLayout(titles);
}

// The summary: the count and its weight, then the suggestions.
void StartupView::addSummary(QVBoxLayout* column)
{
    auto* summary = new Card(QMargins(24, 22, 24, 22), 26, Theme::glass);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(32);
    auto* lead = new QHBoxLayout;
    lead->setSpacing(16);
    m_power = new IconCircle(QStringLiteral("power"), 56, 22, Theme::yellowSoft, Theme::ink, QFont::Normal);
    lead->addWidget(m_power, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    // Created without text; refresh() fills it in before the constructor returns.
    m_count = text(QString(), Theme::numberFont(26), Theme::ink);
    lines->addWidget(m_count);
    auto* impactRow = new QHBoxLayout;
    impactRow->setSpacing(10);
    impactRow->addWidget(text(QStringLiteral("Impact sur le démarrage :"), Theme::sans(15), Theme::inkSecondary), 0,
                         Qt::AlignVCenter);
    m_gauge = new ImpactGauge;
    impactRow->addWidget(m_gauge, 0, Qt::AlignVCenter);
    // Starts at level 1 with the ok tone, matching the gauge's own initial level.
    m_level = new StatusChip(levelText(1), Tone::ok, false, 14);
    impactRow->addWidget(m_level, 0, Qt::AlignVCenter);
    impactRow->addStretch(1);
    lines->addLayout(impactRow);
    lead->addLayout(lines);
    summaryRow->addLayout(lead);
    summaryRow->addStretch(1);
    summaryRow->addLayout(suggestionControls());
    summary->content()->addLayout(summaryRow);
    column->addWidget(summary);
}

// The button, or the pill standing for it, over the line of what was applied.
QLayout* StartupView::suggestionControls()
{
    // Button and pill are both in the layout, and refresh() shows one of them at a time. A hidden
    // widget takes no room in a box layout, so the visible one sits directly above the line.
    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(6);
    m_apply = new PillButton({PillButtonStyle::Kind::primary, 52, 16, false, std::nullopt}, QString());
    trailing->addWidget(m_apply, 0, Qt::AlignRight);
    m_applied = new AppliedPill;
    trailing->addWidget(m_applied, 0, Qt::AlignRight);
    m_appliedLine = text(QString(), Theme::sans(13.5), Theme::inkSecondary);
    trailing->addWidget(m_appliedLine, 0, Qt::AlignRight);
    return trailing;
}

void StartupView::addOptimizedCard(QVBoxLayout* column)
{
    m_optimized = new Card(QMargins(28, 26, 28, 26), 26, Theme::glass);
    auto* optimizedRow = new QHBoxLayout;
    optimizedRow->setSpacing(20);
    m_medallion = new Medallion;
    optimizedRow->addWidget(m_medallion, 0, Qt::AlignVCenter);
    auto* optimizedText = new QVBoxLayout;
    optimizedText->setSpacing(6);
    optimizedText->addWidget(text(QStringLiteral("Votre démarrage est déjà optimisé"), Theme::sans(28), Theme::ink));
    QLabel* optimizedLine = text(QStringLiteral("Seules les apps utiles s'ouvrent avec votre ordinateur. Revenez ici si vous "
                                                "installez de nouvelles apps."),
                                 Theme::sans(16.5), Theme::inkSecondary);
    optimizedLine->setWordWrap(true);
    optimizedText->addWidget(optimizedLine);
    optimizedRow->addLayout(optimizedText, 1);
    m_optimized->content()->addLayout(optimizedRow);
    column->addWidget(m_optimized);
}

// The section title over the grid of cards, or the card that says why there is none.
void StartupView::addEntries(QVBoxLayout* column)
{
    auto* section = new SectionTitle(QStringLiteral("Apps ouvertes au"), QStringLiteral("démarrage"), 22);
    section->setContentsMargins(6, 6, 0, 0);
    column->addWidget(section);

    // The grid lives in a host widget so that title and grid can be handled apart: refresh() hides
    // the host when there are no entries, and the host is also the parent of the cards.
    m_gridHost = new QWidget;
    m_grid = new AdaptiveGrid(gridColumn, gridSpacing, m_gridHost);
    column->addWidget(m_gridHost);
    m_empty = new Card(QMargins(22, 20, 22, 20), 26, Theme::glass);
    m_emptyText = text(QString(), Theme::sans(16), Theme::inkSecondary);
    m_emptyText->setAlignment(Qt::AlignCenter);
    // The minimum height gives the centred message a card of some size, even for a single line of
    // text.
    m_emptyText->setMinimumHeight(160);
    m_emptyText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_empty->content()->addWidget(m_emptyText);
    column->addWidget(m_empty);
}

void StartupView::addFooter(QVBoxLayout* column)
{
    QLabel* footer = text(QStringLiteral("Les changements s'appliquent au prochain démarrage de l'ordinateur. Les apps restent "
                                         "installées et peuvent être réactivées ici à tout moment."),
                          Theme::sans(14), Theme::inkSecondary);
    footer->setWordWrap(true);
    footer->setContentsMargins(8, 0, 0, 0);
    column->addWidget(footer);
    // The stretch takes up any spare height below the footer, keeping the sections packed at the
    // top.
    column->addStretch(1);
}

void StartupView::followStore()
{
    connect(m_apply, &PillButton::clicked, this, [this] { m_store.applySuggestions(); });
    // Every signal leads to the full refresh(), since most values depend on more than one piece of
    // store state: the optimised card, for example, depends on both the entries and the loading
    // flag.
    connect(&m_store, &StartupStore::entriesChanged, this, &StartupView::refresh);
    connect(&m_store, &StartupStore::isLoadingChanged, this, &StartupView::refresh);
    connect(&m_store, &StartupStore::loginItemsAccessChanged, this, &StartupView::refresh);
    connect(&m_store, &StartupStore::busyChanged, this, &StartupView::refresh);
    connect(&m_store, &StartupStore::appliedCountChanged, this, &StartupView::refresh);
    // Signals report later changes only, so the state the store already holds is shown by this
    // direct call.
    refresh();
}

void StartupView::showEvent(QShowEvent* event)
{
    // The load's result is not read here; changes reach the screen through the signals connected
    // in followStore().
    QWidget::showEvent(event);
    // Each visit rescans once: a load under way already does.
    m_store.load();
}

std::vector<StartupCard*> StartupView::cards() const
{
    // m_order supplies the sequence because the map is sorted by id. at() throws on an unknown id,
    // so both members have to be replaced together, as refreshCards() does.
    std::vector<StartupCard*> shown;
    for (const QString& id : m_order)
        shown.push_back(m_cards.at(id));
    return shown;
}

void StartupView::refresh()
{
    const std::vector<StartupEntry>& entries = m_store.entries();
    m_count->setText(countText(enabledCount(entries)));
    const int level = impactLevel(entries);
    static_cast<ImpactGauge*>(m_gauge)->setLevel(level);
    m_level->setText(levelText(level));
    m_level->setTone(level == 1 ? Tone::ok : Tone::warn);

    // This count drives the button's label, the choice between button and pill, and the optimised
    // card, so the three cannot disagree within one refresh.
    const size_t suggested = suggestions(entries).size();
    // While a run is under way the button keeps its look; a second press does nothing in the store.
    m_apply->setText(QStringLiteral("Appliquer les suggestions (") + QString::number(suggested) + QLatin1Char(')'));
    m_apply->setVisible(suggested > 0);
    // With nothing left to suggest, the applied count tells two cases apart: suggestions were
    // applied, or there were none to apply. The text is set even while the pill is hidden, so it
    // is ready when the pill appears.
    static_cast<AppliedPill*>(m_applied)->setText(m_store.appliedCount() > 0 ? QStringLiteral("Suggestions appliquées")
                                                                             : QStringLiteral("Rien à suggérer"));
    m_applied->setVisible(suggested == 0);
    m_appliedLine->setText(appliedLine(m_store.appliedCount()));

    // Shown for every state other than allowed, so before the answer as well as after a refusal.
    // The card does not listen to the store, which is why its refresh() is called here.
    m_access->setVisible(m_store.loginItemsAccess() != StartupStore::LoginItemsAccess::allowed);
    m_access->refresh();
    // An empty list is excluded because the empty card speaks for it, and a load under way is
    // excluded because its result may still bring suggestions.
    m_optimized->setVisible(suggested == 0 && !entries.empty() && !m_store.isLoading());

    // The empty card and the grid are exact opposites. During a reload with entries already
    // present, the cards stay up and the loading sentence is set on a hidden card.
    m_empty->setVisible(entries.empty());
    m_emptyText->setText(m_store.isLoading() ? QStringLiteral("Sorvel regarde ce qui s'ouvre au démarrage…")
                                             : QStringLiteral("Aucune app ne s'ouvre au démarrage."));
    m_gridHost->setVisible(!entries.empty());
    refreshCards();
}

void StartupView::refreshCards()
{
    const std::vector<StartupEntry>& entries = m_store.entries();
    std::vector<QString> order;
    order.reserve(entries.size());
    for (const StartupEntry& e : entries)
        order.push_back(e.id);
    // The grid is rebuilt only when the ids or their order differ. Switching an entry on or off
    // leaves both alone, so the cards keep their places and only the loop at the end touches them.
    if (order != m_order) {
        // Cards still on show keep their widget; the others go.
        while (QLayoutItem* item = m_grid->takeAt(0))
            delete item;
        // Going from a, b, c to a, c, d moves a and c from m_cards into kept and creates d; b is
        // what remains in m_cards. This relies on ids being distinct, as the map holds one card
        // for each.
        std::map<QString, StartupCard*> kept;
        for (const StartupEntry& e : entries) {
            auto found = m_cards.find(e.id);
            StartupCard* card = nullptr;
            if (found != m_cards.end()) {
                card = found->second;
                m_cards.erase(found);
            } else {
                card = new StartupCard(e, m_store.icon(e), m_store, m_gridHost);
            }
            kept.emplace(e.id, card);
            m_grid->addWidget(card);
            // A child created once its parent is on screen stays hidden until it is shown
            // explicitly.
            card->setVisible(true);
        }
        // Only cards whose entry has gone are still in the map. They are hidden at once because
        // deleteLater() removes them only when control returns to the event loop.
        for (auto& [id, card] : m_cards) {
            card->hide();
            card->deleteLater(); // a press may still be under way inside it
        }
        // Replaces the leftover pointers, so no card scheduled for deletion can be reached through
        // m_cards or cards().
        m_cards = std::move(kept);
        m_order = std::move(order);
    }
    for (const StartupEntry& e : entries) {
        StartupCard* card = m_cards.at(e.id);
        // Comparing first spares unchanged cards the icon lookup and the relayout. A card made
        // just above already holds this entry.
        if (!(card->entry() == e))
            card->setEntry(e, m_store.icon(e));
        // Applied on each pass, outside the comparison: an entry can become busy or free again
        // without any of its own fields changing.
        card->setBusy(m_store.busy().contains(e.id));
    }
}
