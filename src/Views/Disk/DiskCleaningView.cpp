/*
 * Shows a cleaning run live. When the store's run changes, rebuild() tears the page down and makes
 * either the notice or the full page; changes within the run or in the disk report go to
 * refresh(), which only writes new values into the widgets already there. The widget pointers
 * therefore belong to the latest build, and are null for parts that build did not make. The two
 * end buttons clear the run from the store first, then switch screen.
 */
#include "Views/Disk/DiskCleaningView.h"

#include "Stores/Router.h"
#include "Core/Format.h"
#include "Design/GlassPanel.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/ScrollColumn.h"
#include "Design/SectionTitle.h"
#include "Design/LogoMark.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Design/CentredText.h"
#include "Views/Disk/DiskStage.h"
#include "Views/Disk/StepLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int closeWidth = 278;
constexpr int stopMinimumWidth = 120;

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    return TextLabel::make(text, font, color, parent);
}

FloatingChip::Leading driveMark()
{
    return {QSizeF(22, 22), [](QPainter& painter, const QRectF& frame) {
                IconCircle::paint(painter, frame, QStringLiteral("internaldrive"), 11, Theme::okSoft, Theme::okInk,
                                  QFont::DemiBold);
            }, {}};
}

void centred(QVBoxLayout* column, QWidget* widget, int above)
{
    column->addSpacing(above);
    column->addWidget(widget, 0, Qt::AlignHCenter);
}

} // namespace

DiskCleaningView::DiskCleaningView(DiskStore& store, Router& router, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_router(router)
{
    m_column = ScrollColumn::fill(this, 0, 0);

    // A new or cleared run changes which parts exist, so it needs a rebuild; a new report changes
    // only the free-space figures. The direct call below builds the page for whatever run the
    // store already holds.
    connect(&m_store, &DiskStore::runChanged, this, &DiskCleaningView::rebuild);
    connect(&m_store, &DiskStore::reportChanged, this, &DiskCleaningView::refresh);
    rebuild();
}

// The finished flag is tested before the stopped one, so a run asked to stop but still busy keeps
// the running texts: finished false with stopped true gives "Nettoyage en cours", and "Nettoyage
// arrêté" comes only once finished is true.
DiskCleaningView::Texts DiskCleaningView::texts(bool finished, bool stopped, std::optional<int64_t> available)
{
    if (!finished) {
        StyledText title = Theme::title(QStringLiteral("Sorvel fait le"), QStringLiteral("ménage"), QString(), 46);
        QList<StyledText::Run> runs = title.runs();
        runs.append(StyledText::Run{QStringLiteral("…"), Theme::sans(46, QFont::DemiBold)});
        return {LightenStatusPill::State::running, QStringLiteral("Nettoyage en cours"), StyledText(runs),
                QStringLiteral("Vous pouvez continuer à travailler pendant ce temps.")};
    }
    // An empty optional means the space is not known yet; a value of 0 still counts as known and
    // is printed as an amount.
    const QString subtitle = available ? QStringLiteral("Il reste maintenant ") + Format::disk(*available)
            + QStringLiteral(" d'espace libre.")
                                       : QStringLiteral("Sorvel mesure l'espace libre…");
    if (stopped)
        return {LightenStatusPill::State::neutral, QStringLiteral("Nettoyage arrêté"),
                Theme::title(QStringLiteral("Nettoyage"), QStringLiteral("arrêté"), QString(), 46), subtitle};
    return {LightenStatusPill::State::done, QStringLiteral("Nettoyage terminé"),
            Theme::title(QStringLiteral("Votre disque est"), QStringLiteral("allégé"), QString(), 46), subtitle};
}

// Progress is a share of 1, so 0.5 goes to the formatter as 50.
QString DiskCleaningView::percentText(double progress)
{
    return Format::percent(progress * 100);
}

// Counts the steps that are over, whatever their outcome. Each step adds 1 or 0: one done, one
// partial and one in a state not named here give 2.
int DiskCleaningView::handledCount(const std::vector<CleaningRun::Step>& steps)
{
    int count = 0;
    for (const CleaningRun::Step& step : steps)
        count += step.state == CleaningRun::Step::State::done || step.state == CleaningRun::Step::State::partial
            || step.state == CleaningRun::Step::State::stopped;
    return count;
}

std::optional<int64_t> DiskCleaningView::available() const
{
    if (!m_store.report())
        return std::nullopt;
    return m_store.report()->available;
}

QString DiskCleaningView::countText() const
{
    return m_count ? m_count->text() : QString();
}

void DiskCleaningView::rebuild()
{
    // Cuts the previous run off from this view, so that a run outliving its page cannot refresh
    // the next one, and a rebuild for the same run does not connect it twice.
    if (m_run)
        m_run->disconnect(this);
    m_run = m_store.run();
    // The pointers into the old page are dropped before anything new is made, so the accessors
    // return null for a part the new page lacks, not a widget about to be deleted.
    m_noticeButton = m_stop = m_close = m_historyButton = nullptr;
    m_endButtons = nullptr;
    m_pill = nullptr;
    m_stage = nullptr;
    m_title = m_subtitle = nullptr;
    m_count = nullptr;
    m_lines.clear();
    if (m_content) {
        // Deleted later, not at once, because a rebuild can start from the click of a button
        // inside this very page. Hiding it takes it out of the layout until the event loop deletes
        // it.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    m_column->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);

    if (!m_run) {
        addNotice(column);
        return;
    }
    // The order of these calls is the order on the page, top to bottom. The parts start with empty
    // texts, which the closing refresh() fills in.
    addHero(column);
    addEndButtons(column);
    addSteps(column);

    connect(m_run, &CleaningRun::stepsChanged, this, &DiskCleaningView::refresh);
    connect(m_run, &CleaningRun::progressChanged, this, &DiskCleaningView::refresh);
    connect(m_run, &CleaningRun::isFinishedChanged, this, &DiskCleaningView::refresh);
    connect(m_run, &CleaningRun::wasStoppedChanged, this, &DiskCleaningView::refresh);
    refresh();
}

void DiskCleaningView::addNotice(QVBoxLayout* column)
{
    auto* notice = new QWidget(m_content);
    notice->setMinimumHeight(300);
    auto* inner = new QVBoxLayout(notice);
    inner->setSpacing(14);
    inner->addStretch();
    inner->addWidget(label(QStringLiteral("Aucun nettoyage en cours."), Theme::sans(16), Theme::inkSecondary, notice), 0,
                     Qt::AlignHCenter);
    m_noticeButton = new PillButton(PillButtonStyle{PillButtonStyle::Kind::secondary, 44, 15, false, {}},
                                    QStringLiteral("Voir l'espace disque"), notice);
    connect(m_noticeButton, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::disk); });
    inner->addWidget(m_noticeButton, 0, Qt::AlignHCenter);
    inner->addStretch();
    column->addWidget(notice);
    column->addStretch();
}

void DiskCleaningView::addHero(QVBoxLayout* column)
{
    m_pill = new LightenStatusPill(LightenStatusPill::State::running, QString(), m_content);
    column->addWidget(m_pill, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_stage = new DiskStage(m_content);
    column->addWidget(m_stage);
    m_title = new CentredText(StyledText(), Theme::ink, 0, 10000, m_content);
    column->addSpacing(14);
    column->addWidget(m_title);
    m_subtitle = new CentredText(StyledText(), Theme::inkSecondary, 4, 520, m_content);
    column->addSpacing(8);
    column->addWidget(m_subtitle);

    m_stop = new PillButton(PillButtonStyle{PillButtonStyle::Kind::secondary, 52, 16, false, {}}, QStringLiteral("Arrêter"),
                            m_content);
    // At least stopMinimumWidth wide, and wider when the label needs more.
    m_stop->setMinimumWidth(std::max(stopMinimumWidth, m_stop->sizeHint().width()));
    m_stop->setToolTip(QStringLiteral("Arrête après le fichier en cours. Ce qui est déjà fait reste fait."));
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        // The flag first, in this same event: the button is off before anything else can happen.
        if (m_run && !m_run->wasStopped())
            m_run->stop();
    });
    centred(column, m_stop, 18);
}

void DiskCleaningView::addEndButtons(QVBoxLayout* column)
{
    m_endButtons = new QWidget(m_content);
    auto* ends = new QVBoxLayout(m_endButtons);
    ends->setContentsMargins(0, 0, 0, 0);
    ends->setSpacing(0);
    m_close = new PillButton(PillButtonStyle{PillButtonStyle::Kind::primary, 52, 16, false, {}},
                             QStringLiteral("Voir l'espace disque"), m_endButtons);
    m_close->setFixedWidth(closeWidth + 2 * int(m_close->style().padding()));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        // Clearing the run may replace the page that holds this button, so what follows uses only
        // the view's own members.
        m_store.clearRun();
        m_router.setScreen(Screen::disk);
    });
    centred(ends, m_close, 18);
    m_historyButton = new PillButton(PillButtonStyle{PillButtonStyle::Kind::text, 32, 15, false, {}},
                                     QStringLiteral("Voir l'historique"), m_endButtons);
    connect(m_historyButton, &QAbstractButton::clicked, this, [this] {
        m_store.clearRun();
        m_router.setScreen(Screen::history);
    });
    centred(ends, m_historyButton, 6);
    column->addWidget(m_endButtons);
}

// Needs a run, since it reads m_run directly. The lines are made in the order of the steps and
// must stay so: refresh() pairs them by index.
void DiskCleaningView::addSteps(QVBoxLayout* column)
{
    column->addSpacing(16);
    m_count = label(QString(), Theme::numberFont(13.5), Theme::inkSecondary, nullptr);
    column->addWidget(new SectionTitle(QStringLiteral("Étape par"), QStringLiteral("étape"), 20, m_count, m_content));
    column->addSpacing(8);
    auto* list = new GlassPanel(26, Theme::glass, true, m_content);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (size_t i = 0; i < m_run->steps().size(); ++i) {
        if (i > 0) {
            auto* line = new QWidget(list);
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            QPalette palette = line->palette();
            palette.setColor(QPalette::Window, Theme::divider);
            line->setPalette(palette);
            auto* inset = new QHBoxLayout;
            inset->setContentsMargins(18, 0, 18, 0);
            inset->addWidget(line);
            rows->addLayout(inset);
        }
        auto* step = new StepLine(m_run->steps()[i], list);
        rows->addWidget(step);
        m_lines.append(step);
    }
    column->addWidget(list);
    column->addStretch();
}

void DiskCleaningView::refresh()
{
    // On the notice page the pill, stage and labels are null, yet a report change still calls
    // this; the early return keeps them from being used.
    if (!m_run)
        return;
    const bool finished = m_run->isFinished();
    const Texts shown = texts(finished, m_run->wasStopped(), available());
    m_pill->setState(shown.pill, shown.pillText);
    m_title->setText(shown.title);
    m_subtitle->setText(StyledText({StyledText::Run{shown.subtitle, Theme::numberFont(16)}}));

    m_stage->setOrb(m_run->progress(), std::nullopt);
    const QString percent = percentText(m_run->progress());
    const QString caption = finished ? QStringLiteral("terminé") : QStringLiteral("en cours");
    m_stage->setAccessibleName(percent + QLatin1Char(' ') + caption);
    m_stage->setCentre(DiskStage::figureOver(percent, caption, Theme::sans(13)));
    std::vector<DiskStage::Chip> chips;
    if (finished && available())
        chips.push_back({Format::disk(*available()) + QStringLiteral(" libres"), FloatingChip::Size::large, -5, driveMark(),
                         QPointF(96, 70), 232});
    // Unlike the free-space chip, which waits for the end of the run and a report, this one
    // appears during the run as soon as something has been freed.
    if (m_run->freed() > 0)
        chips.push_back({Format::disk(m_run->freed()) + QStringLiteral(" libérés"), FloatingChip::Size::large, 5, LogoMark::leading(16, 18, Theme::ink),
                         QPointF(488, 120), 676});
    m_stage->setChips(std::move(chips));

    // After a stop request the button stays visible but disabled until the run is finished; only
    // then do the end buttons take its place.
    m_stop->setVisible(!finished);
    m_stop->setEnabled(!m_run->wasStopped());
    m_endButtons->setVisible(finished);

    const std::vector<CleaningRun::Step>& steps = m_run->steps();
    m_count->setText(QString::number(handledCount(steps)) + QStringLiteral(" sur ") + QString::number(steps.size()));
    m_count->adjustSize();
    // No line is added or removed here. Both sizes bound the loop, so with 5 lines and 4 steps the
    // fifth line keeps its last state.
    for (qsizetype i = 0; i < m_lines.size() && size_t(i) < steps.size(); ++i)
        m_lines[i]->setStep(steps[size_t(i)]);
}
