/*
 * Shows the page of a pausable task and sends its pause and resume buttons to the background
 * pauser. The page keeps no pause state of its own: inputs() reads the pauser at each redraw, and
 * the pauser's change signal brings that redraw. A pause that fails is reported by a toast.
 */
#include "Views/Detail/BackgroundTaskDetail.h"

#include "Stores/BackgroundPauser.h"
#include "Core/LaterTurn.h"
#include "Stores/SolutionActions.h"
#include "Stores/ToastCenter.h"
#include "Stores/Router.h"
#include "Platform/Clock.h"
#include "System/SystemMonitor.h"
#include "Views/Detail/DetailBody.h"

namespace {

constexpr double refusedSeconds = 4;

} // namespace

BackgroundTaskDetail::BackgroundTaskDetail(const Needs& stores, const DetailTarget& target,
                                           const std::optional<AppUsage>& usage, DetailLayout layout, QWidget* parent)
    : DetailView(stores, target, usage, layout, parent)
{
    setBody(new DetailBody(stores.router, stores.preferences, TaskDiagnosis::make(inputs()), target.origin, layout,
                           false));
    connect(m_body, &DetailBody::actionRequested, this, &BackgroundTaskDetail::run);
    connect(&m_stores.pauser, &BackgroundPauser::pausesChanged, this, [this] { refresh(); });
}

TaskDiagnosis::Inputs BackgroundTaskDetail::inputs() const
{
    TaskDiagnosis::Inputs in;
    in.target = m_target;
    in.originTitle = screenTitle(m_target.origin);
    in.usage = m_usage;
    // Pauses are found by the task's name, the same one that pausing and resuming pass on, and not
    // by the target's key.
    if (const auto pause = m_stores.pauser.pauses().find(m_target.name); pause != m_stores.pauser.pauses().end())
        in.pausedUntil = pause->second.until;
    in.tonight = BackgroundPauser::tonight(m_stores.clock.now());
    in.history = subjectHistory();
    in.machineHistory = m_stores.monitor.history();
    return in;
}

void BackgroundTaskDetail::refresh()
{
    if (m_body)
        m_body->set(TaskDiagnosis::make(inputs()), m_target.origin, m_layout);
}

void BackgroundTaskDetail::pause(const QDateTime& until)
{
    // The result is taken on a later turn, after run() has returned. Only a refusal is handled
    // here; showing a pause that began is left to pausesChanged.
    takeOnLaterTurn(m_stores.pauser.pause(m_target.name, until, false), this, [this](bool paused) {
        if (!paused)
            refused();
    });
}

void BackgroundTaskDetail::refused()
{
    Toast toast;
    toast.text = QStringLiteral("Le système n'a pas permis de mettre l'indexation en pause");
    toast.duration = refusedSeconds;
    m_stores.toasts.show(std::move(toast));
}

void BackgroundTaskDetail::run(DetailAction action)
{
    switch (action) {
    case DetailAction::goBack:
        m_stores.router.setScreen(m_target.origin);
        break;
    case DetailAction::resume:
        m_stores.pauser.resume(m_target.name);
        break;
    case DetailAction::pauseHour:
        pause(m_stores.clock.now().addSecs(qint64(TaskDiagnosis::hourSeconds)));
        break;
    case DetailAction::pauseTonight:
        // Worked out again at the click, because time has passed since the page was drawn: if
        // tonight() no longer gives a time, no pause is asked for.
        if (const std::optional<QDateTime> tonight = BackgroundPauser::tonight(m_stores.clock.now()))
            pause(*tonight);
        break;
    default:
        break;
    }
}
