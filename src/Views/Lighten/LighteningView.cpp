/*
 * Builds the hero, the buttons and the steps list once, then rewrites them from the session
 * whenever it signals a change of phase, progress or steps. All three signals lead to refresh,
 * which reads the session afresh and ends in refreshSteps, where row widgets are matched to steps
 * by id. The static helpers turn plain values into the words shown and touch no widget. Buttons
 * act on the session or the router, and the view keeps both by reference, so they must outlive it.
 */
#include "Views/Lighten/LighteningView.h"

#include "Stores/LightenSession.h"
#include "Stores/Router.h"
#include "Core/Format.h"
#include "Design/GlassPanel.h"
#include "Design/Hairline.h"
#include "Design/PillButton.h"
#include "Design/ScrollColumn.h"
#include "Design/SectionTitle.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Design/CentredText.h"
#include "Views/Lighten/LightenStage.h"
#include "Views/Lighten/StepRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int resultWidth = 278;
constexpr int cancelMinimumWidth = 120;
constexpr qreal headlineSize = 46;
constexpr qreal sentenceWidth = 520;

void centred(QVBoxLayout* column, QWidget* widget, int above)
{
    column->addSpacing(above);
    column->addWidget(widget, 0, Qt::AlignHCenter);
}

// A divider inset by 18 pt on each side, between two rows.
QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* inset = new QHBoxLayout(line);
    inset->setContentsMargins(18, 0, 18, 0);
    inset->addWidget(new Hairline(Theme::divider, line));
    line->setFixedHeight(1);
    return line;
}

} // namespace

// `freed` counts only once the session is finished; while it runs the texts are the same whatever
// it holds.
LighteningView::Texts LighteningView::texts(bool finished, uint64_t freed)
{
    if (!finished)
        return {LightenStatusPill::State::running, QStringLiteral("Allègement en cours"), QStringLiteral("en cours"),
                Theme::title(QStringLiteral("Sorvel"), QStringLiteral("allège"), QStringLiteral("votre ordinateur…"), headlineSize),
                QStringLiteral("Quelques secondes. Vous pouvez continuer à travailler.")};
    // The exclamation mark is appended as its own run behind a no-break space, so a line break
    // cannot leave it alone on the next line.
    QList<StyledText::Run> runs = Theme::title(QStringLiteral("C'est"), QStringLiteral("fait"), QString(), headlineSize).runs();
    runs.append(StyledText::Run{QStringLiteral("\u00A0!"), Theme::sans(headlineSize, QFont::DemiBold)});
    return {LightenStatusPill::State::done, QStringLiteral("Allègement terminé"), QStringLiteral("terminé"),
            StyledText(runs),
            freed == 0 ? QStringLiteral("Aucune application n'a été fermée pour l'instant.")
                       : QStringLiteral("Votre ordinateur va mieux.")};
}

QString LighteningView::percentText(double progress)
{
    return Format::percent(progress * 100);
}

int LighteningView::handledCount(const std::vector<LightenStep>& steps)
{
    // A step waiting for the user's answer counts as handled too: done, refused, waiting, running
    // and pending give 3, shown as "3 sur 5".
    return int(std::count_if(steps.begin(), steps.end(), [](const LightenStep& step) {
        return step.state != LightenStep::State::pending && step.state != LightenStep::State::running;
    }));
}

QString LighteningView::countText(const std::vector<LightenStep>& steps)
{
    return QString::number(handledCount(steps)) + QStringLiteral(" sur ") + QString::number(steps.size());
}

LighteningView::LighteningView(LightenSession& session, Router& router, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_router(router)
{
    QVBoxLayout* column = ScrollColumn::fill(this, 10, 0);
    QWidget* content = column->parentWidget();

    m_pill = new LightenStatusPill(LightenStatusPill::State::running, QString(), content);
    column->addWidget(m_pill, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_stage = new LightenStage(content);
    column->addWidget(m_stage);
    m_headline = new CentredText(StyledText(), Theme::ink, 0, 10000, content);
    column->addSpacing(14);
    column->addWidget(m_headline);
    m_sentence = new CentredText(StyledText(), Theme::inkSecondary, 4, sentenceWidth, content);
    column->addSpacing(8);
    column->addWidget(m_sentence);

    m_cancel = new PillButton(PillButtonStyle{PillButtonStyle::Kind::secondary, 52, 16, false, {}},
                              QStringLiteral("Annuler"), content);
    m_cancel->setMinimumWidth(std::max(cancelMinimumWidth, m_cancel->sizeHint().width()));
    m_cancel->setToolTip(QStringLiteral("Arrête avant les apps suivantes. Celles déjà quittées pourront être rouvertes."));
    connect(m_cancel, &QAbstractButton::clicked, &m_session, &LightenSession::cancel);
    centred(column, m_cancel, 18);

    // One container holds both end buttons and the gaps above them, so refresh shows or hides the
    // whole group in one call.
    m_endButtons = new QWidget(content);
    auto* ends = new QVBoxLayout(m_endButtons);
    ends->setContentsMargins(0, 0, 0, 0);
    ends->setSpacing(0);
    m_result = new PillButton(PillButtonStyle{PillButtonStyle::Kind::primary, 52, 16, false, {}},
                              QStringLiteral("Voir le résultat"), m_endButtons);
    // 278 px is the room inside the button; its style's padding is added on both sides.
    m_result->setFixedWidth(resultWidth + 2 * int(m_result->style().padding()));
    connect(m_result, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::lightenDone); });
    centred(ends, m_result, 18);
    m_home = new PillButton(PillButtonStyle{PillButtonStyle::Kind::text, 32, 15, false, {}},
                            QStringLiteral("Retour à l'accueil"), m_endButtons);
    connect(m_home, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::home); });
    centred(ends, m_home, 6);
    column->addWidget(m_endButtons);

    m_steps = new QWidget(content);
    auto* steps = new QVBoxLayout(m_steps);
    steps->setContentsMargins(0, 16, 0, 0);
    steps->setSpacing(8);
    m_count = TextLabel::make(QString(), Theme::numberFont(13.5), Theme::inkSecondary);
    steps->addWidget(new SectionTitle(QStringLiteral("Étape par"), QStringLiteral("étape"), 20, m_count, m_steps));
    m_list = new GlassPanel(26, Theme::glass, true, m_steps);
    m_lines = new QVBoxLayout(m_list);
    m_lines->setContentsMargins(0, 4, 0, 4);
    m_lines->setSpacing(0);
    steps->addWidget(m_list);
    column->addWidget(m_steps);
    column->addStretch(1);

    // refresh takes no argument and reads everything again, so several signals for one change cost
    // repeated work but leave the same result.
    connect(&m_session, &LightenSession::phaseChanged, this, &LighteningView::refresh);
    connect(&m_session, &LightenSession::progressChanged, this, &LighteningView::refresh);
    connect(&m_session, &LightenSession::stepsChanged, this, &LighteningView::refresh);
    // The signals report later changes only; this first call fills the widgets created with empty
    // texts above.
    refresh();
}

void LighteningView::refresh()
{
    const bool finished = m_session.phase() == LightenSession::Phase::finished;
    const uint64_t freed = m_session.freed();
    const Texts shown = texts(finished, freed);
    m_pill->setState(shown.pill, shown.pillText);
    m_headline->setText(shown.headline);
    m_sentence->setText(StyledText({StyledText::Run{shown.sentence, Theme::sans(16)}}));

    const QString percent = percentText(m_session.progress());
    m_stage->setSteps(m_session.steps());
    m_stage->setFreed(freed);
    m_stage->setProgress(m_session.progress());
    m_stage->setCentre(LightenStage::figureOver(percent, shown.caption, Theme::sans(13)));
    m_stage->setAccessibleName(percent + QLatin1Char(' ') + shown.caption);

    m_cancel->setVisible(!finished);
    m_endButtons->setVisible(finished);
    refreshSteps();
}

// Keeps one StepRow per step in the session's order. When the ids match the rows one by one, only
// their contents change; otherwise the list is put together again from the rows still usable and
// new ones.
void LighteningView::refreshSteps()
{
    const std::vector<LightenStep>& steps = m_session.steps();
    m_steps->setVisible(!steps.empty());
    m_count->setText(countText(steps));
    m_count->adjustSize();

    // The ids must agree in order as well as in number: A, B against B, A takes the rebuild below.
    bool same = steps.size() == m_rows.size();
    for (size_t i = 0; same && i < steps.size(); ++i)
        same = steps[i].id == m_rows[i]->step().id;
    if (same) {
        for (size_t i = 0; i < steps.size(); ++i)
            m_rows[i]->setStep(steps[i]);
        return;
    }
    // The list changed (a new session, or a cancel that dropped the apps never started): rows still
    // listed keep their widget.
    std::vector<StepRow*> rows;
    for (const LightenStep& step : steps) {
        // Rows already taken are null in m_rows, hence the test before the id is read; it also
        // keeps two steps with one id from sharing a widget.
        const auto kept = std::find_if(m_rows.begin(), m_rows.end(), [&step](StepRow* row) { return row && row->step().id == step.id; });
        StepRow* row = nullptr;
        if (kept != m_rows.end()) {
            // Taking a row leaves null in its place, so what is still non-null after this loop is
            // what the session dropped: rows A, B, C and steps A, C leave B.
            row = std::exchange(*kept, nullptr);
            m_lines->removeWidget(row);
            row->setStep(step);
        } else {
            row = new StepRow(step, m_session, m_list);
        }
        rows.push_back(row);
    }
    for (StepRow* gone : m_rows) {
        if (!gone)
            continue;
        // The deletion waits for the event loop, so the row is hidden at once and takes no room in
        // the layout meanwhile.
        gone->hide();
        gone->deleteLater(); // a press may still be under way inside it
    }
    // Dividers handle no input, so they can go immediately; a deleted widget also leaves its
    // layout.
    for (QWidget* line : m_dividers)
        delete line;
    m_dividers.clear();
    m_rows = std::move(rows);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (i > 0) {
            QWidget* line = divider(m_list);
            m_dividers.push_back(line);
            m_lines->addWidget(line);
        }
        m_lines->addWidget(m_rows[i]);
        // A child created after its parent was shown stays hidden until show is called.
        m_rows[i]->show();
    }
}
