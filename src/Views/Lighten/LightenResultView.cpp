/*
 * Lays out the result page once, then fills it from the session in a single pass. refresh() runs
 * at the end of construction, on each of three session signals and on every resize, and rereads
 * everything, so no widget depends on which signal came. The static functions turn the measures
 * and the freed amount into texts. The before-and-after bar is the one widget that comes and goes,
 * following the presence of the first measure.
 */
#include "Views/Lighten/LightenResultView.h"

#include "Stores/Router.h"
#include "Design/Entrance.h"
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/ScrollColumn.h"
#include "Design/Theme.h"
#include "Design/CentredText.h"
#include "Views/Lighten/BeforeAfterBar.h"
#include "Views/Lighten/DoneSection.h"
#include "Views/Lighten/LightenStage.h"
#include "Views/Lighten/LightenStatusPill.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int homeWidth = 278;
constexpr qreal headlineSize = 46;
constexpr qreal summaryWidth = 520;
constexpr int sectionSpacing = 16;

// The gap is passed in because the hero's layout has a spacing of 0, so each distance is exactly
// the one given.
void centred(QVBoxLayout* column, QWidget* widget, int above)
{
    column->addSpacing(above);
    column->addWidget(widget, 0, Qt::AlignHCenter);
}

} // namespace

QString LightenResultView::summary(uint64_t freed)
{
    // headline() splits on the same test, so title and summary agree on whether anything was
    // closed.
    if (freed == 0)
        return QStringLiteral("Les applications sont restées ouvertes. Aucun document n'a été fermé ni supprimé.");
    return Format::memory(freed) + QStringLiteral(" de mémoire libérés en quelques secondes. ")
        + QStringLiteral("Aucun document n'a été fermé ni supprimé.");
}

// The missing new measure is tested first, since without it there is nothing to compare. With a
// load of 71 before and 48 after, the orb's figure is made from 48 and this line from 71; with no
// first measure it only says what the figure is.
QString LightenResultView::caption(const std::optional<LightenSession::Measure>& before,
                                   const std::optional<LightenSession::Measure>& after)
{
    if (!after)
        return QStringLiteral("nouvelle mesure…");
    if (!before)
        return QStringLiteral("de charge");
    return QStringLiteral("au lieu de ") + Format::percent(before->load());
}

StyledText LightenResultView::headline(uint64_t freed)
{
    if (freed > 0)
        return Theme::title(QStringLiteral("Votre ordinateur"), QStringLiteral("va"), QStringLiteral("mieux"), headlineSize);
    return Theme::title(QStringLiteral("Rien n'a été"), QStringLiteral("fermé"), QString(), headlineSize);
}

QString LightenResultView::figure(const std::optional<LightenSession::Measure>& after)
{
    return after ? Format::percent(after->load()) : QStringLiteral("…");
}

QString LightenResultView::centreLabel(const std::optional<LightenSession::Measure>& before,
                                       const std::optional<LightenSession::Measure>& after)
{
    // While the new measure is awaited, the caption is read alone, so the placeholder "…" is not
    // spoken as a figure.
    if (!after)
        return caption(before, after);
    return QStringLiteral("Charge ") + figure(after) + QStringLiteral(", ") + caption(before, after);
}

LightenResultView::LightenResultView(LightenSession& session, Router& router, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_router(router)
{
    m_column = ScrollColumn::fill(this, 10, sectionSpacing);
    // Sections must be children of the widget that carries the column, not of this view, to scroll
    // with it.
    QWidget* content = m_column->parentWidget();

    m_hero = new QWidget(content);
    auto* hero = new QVBoxLayout(m_hero);
    hero->setContentsMargins(0, 0, 0, 0);
    hero->setSpacing(0);
    m_pill = new LightenStatusPill(LightenStatusPill::State::done, QStringLiteral("Allègement terminé"), m_hero);
    hero->addWidget(m_pill, 0, Qt::AlignHCenter);
    hero->addSpacing(6);
    m_stage = new LightenStage(m_hero);
    hero->addWidget(m_stage);
    // Headline and summary start empty; the refresh() that ends the constructor fills them.
    m_headline = new CentredText(StyledText(), Theme::ink, 0, 10000, m_hero);
    hero->addSpacing(14);
    hero->addWidget(m_headline);
    m_summary = new CentredText(StyledText(), Theme::inkSecondary, 4, summaryWidth, m_hero);
    hero->addSpacing(8);
    hero->addWidget(m_summary);
    m_home = new PillButton(PillButtonStyle{PillButtonStyle::Kind::primary, 52, 16, false, {}},
                            QStringLiteral("Retour à l'accueil"), m_hero);
    m_home->setFixedWidth(homeWidth + 2 * int(m_home->style().padding()));
    // homeWidth excludes the button's padding, which is added once for each side.
    connect(m_home, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::home); });
    centred(hero, m_home, 18);
    m_live = new PillButton(PillButtonStyle{PillButtonStyle::Kind::text, 32, 15, false, {}}, QStringLiteral("Voir en direct"),
                            m_hero);
    connect(m_live, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::live); });
    centred(hero, m_live, 6);
    m_column->addWidget(m_hero);
    Entrance::appear(m_hero, 0);

    m_done = new DoneSection(m_session, content);
    m_column->addWidget(m_done);
    // The hero enters as 0 and this section as 2; 1 is kept for the bar, which refresh() may
    // create later.
    Entrance::appear(m_done, 2);
    // Keeps the sections at the top when the page is taller than they are.
    m_column->addStretch(1);

    connect(&m_session, &LightenSession::stepsChanged, this, &LightenResultView::refresh);
    connect(&m_session, &LightenSession::beforeChanged, this, &LightenResultView::refresh);
    connect(&m_session, &LightenSession::afterChanged, this, &LightenResultView::refresh);
    // Has to stay last: refresh() uses the stage, the texts and the done section without null
    // checks.
    refresh();
}

void LightenResultView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar's wide form and the tiles' columns both depend on the page width.
    refresh();
}

void LightenResultView::refresh()
{
    const std::optional<LightenSession::Measure>& before = m_session.before();
    const std::optional<LightenSession::Measure>& after = m_session.after();
    const uint64_t freed = m_session.freed();
    const qreal width = qreal(this->width());

    m_stage->setSteps(m_session.steps());
    m_stage->setFreed(freed);
    // The load is a percentage and the ring takes a fraction, so 48 becomes 0.48. No measure is
    // passed on as none, not as 0.
    m_stage->setProgress(after ? std::optional(after->load() / 100) : std::nullopt);
    m_stage->setCentre(LightenStage::figureOver(figure(after), caption(before, after), Theme::numberFont(13)));
    // The centre is painted rather than made of labels, so its words are given to assistive tools
    // here.
    m_stage->setAccessibleName(centreLabel(before, after));
    m_headline->setText(headline(freed));
    m_summary->setText(StyledText({StyledText::Run{summary(freed), Theme::numberFont(16)}}));

    const bool wide = width >= BeforeAfterBar::wideWidth;
    // Create, remove or update: m_bar is non-null exactly while there is a first measure. The last
    // branch is reached only when both exist, so *before holds a value there.
    if (before && !m_bar) {
        m_bar = new BeforeAfterBar(*before, after, wide, m_column->parentWidget());
        // The done section and the stretch are already in the column, so appending would put the
        // bar below them.
        m_column->insertWidget(m_column->indexOf(m_hero) + 1, m_bar);
        Entrance::appear(m_bar, 1);
        m_bar->show();
    } else if (!before && m_bar) {
        m_bar->hide();
        m_bar->deleteLater();
        // Cleared at once, because deletion is deferred and a later first measure must build a new
        // bar.
        m_bar = nullptr;
    } else if (m_bar) {
        m_bar->setMeasures(*before, after);
        m_bar->setWide(wide);
    }

    m_done->setVisible(!m_session.steps().empty());
    m_done->setSteps(m_session.steps(), width);
}
