// The real app's main window on a real display, driven to its battery screens. Arguments: the folder
// for the screenshots, then either "machine" (the machine's own /sys and system bus) or "fixture",
// a /sys root, the address of a bus with the power services and a flag file. It writes what the
// screens show on its output, line by line; the test that starts it compares them with what it set up.
//
// In the fixture run it applies the advice, then waits for the flag file (the test makes the profile
// daemon refuse meanwhile), asks to switch Low Power Mode off and to restore the brightness, then
// waits for the machine to be plugged in.
#include "RunningApp.h"
#include "ClientSteps.h"
#include "Stores/BatteryAdvisor.h"
#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "Platform/Defaults.h"
#include "App/MenuBarController.h"
#include "App/MainWindowController.h"
#include "Stores/Router.h"
#include "Design/Card.h"
#include "Design/Motion.h"
#include "Design/PillButton.h"
#include "Design/StatusChip.h"
#include "Platform/Linux/Machine/LinuxPowerSource.h"
#include "Platform/Linux/Machine/SystemPowerBus.h"
#include "Views/Battery/AdviceCard.h"
#include "Views/Battery/AdviceRow.h"
#include "Views/Battery/BatteryStatusCard.h"
#include "Views/Battery/BatteryView.h"
#include "Views/Battery/ResultRow.h"
#include "Views/Battery/ResultsCard.h"
#include "Views/Home/HomeBatteryCard.h"
#include "Views/Home/HomeView.h"
#include "Views/MenuBar/MenuBarPanel.h"
#include "Views/MenuBar/MenuBarPanelView.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTextStream>

namespace {

// One sample begun now, read and published.
bool sample(SystemMonitor& monitor)
{
    bool done = false;
    QObject context;
    monitor.refresh(&context, [&] { done = true; });
    return waitFor([&] { return done; });
}

} // namespace

int main(int argc, char** argv)
{
    SystemPlatform::chooseWindowSystem();
    QApplication app(argc, argv);
    const QStringList args = clientArguments(2);
    if (args.isEmpty())
        return 2;
    const QString shots = args.at(1);
    const bool fixture = args.at(2) == QLatin1String("fixture");
    if (fixture && args.size() < 6)
        return 2;
    QTextStream out(stdout);
    Motion::setEnabled(false);

    std::unique_ptr<PowerSource> fixturePower;
    if (fixture) {
        QDBusConnection bus = QDBusConnection::connectToBus(args.at(4), QStringLiteral("sorvel-battery-client"));
        fixturePower = std::make_unique<LinuxPowerSource>(args.at(3), std::make_unique<SystemPowerBus>(bus, 2000, 5000));
    }
    // Past the first run: the launch opens the main window.
    RunningApp running(fixturePower.get());
    AppDelegate& delegate = *running.delegate;
    delegate.launch();
    BatteryAdvisor* advisor = delegate.battery();
    if (!advisor || !delegate.mainWindow())
        return 3;
    QWidget* window = delegate.mainWindow()->window();
    for (int i = 0; i < 3; ++i) {
        if (!sample(delegate.monitor()))
            return 4;
    }
    const auto grab = [&](const QString& name) { saveShot(*window, shots + QLatin1Char('/') + name + QStringLiteral(".png")); };
    const auto notices = [&] {
        int found = 0;
        for (const InboxItem& item : delegate.inbox().items())
            found += item.kind == InboxItem::Kind::battery && item.title == QLatin1String("Batterie faible") ? 1 : 0;
        return found;
    };
    // The low-battery check runs once the facts read after a sample are in (on a worker, however long
    // a busy machine takes): the fixture's battery at 15 % with advice ends it with the notice, which
    // is waited for. Without a battery, nothing is read.
    if (fixture)
        waitFor([&] { return notices() > 0; });
    out << "NOTICES " << notices() << Qt::endl;

    delegate.router().setScreen(Screen::home);
    waitFor([&] { return shown<HomeView>(*window) != nullptr; });
    if (fixture)
        waitFor([&] { return shown<HomeBatteryCard>(*window) != nullptr; });
    HomeBatteryCard* home = shown<HomeBatteryCard>(*window);
    out << "HOME " << (home ? home->firstLabel()->text() + QStringLiteral(" | ") + home->secondLabel()->text() : QStringLiteral("none"))
        << Qt::endl;
    grab(fixture ? QStringLiteral("end-to-end-laptop-home") : QStringLiteral("end-to-end-machine-home"));

    delegate.menuBar()->showPanel(QPoint(100, 100));
    // The machine's state rather than the unread notices.
    delegate.menuBar()->panelState().setShowStatus(true);
    auto* panel = delegate.menuBar()->panel() ? qobject_cast<MenuBarPanelView*>(delegate.menuBar()->panel()->view()) : nullptr;
    QString row = QStringLiteral("none");
    if (panel) {
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Batterie · ")))
                row = label->text();
        if (row != QLatin1String("none"))
            row += panel->saveButton() ? QStringLiteral(" | Économiser") : QString();
    }
    out << "PANEL " << row << Qt::endl;
    delegate.menuBar()->closePanel();
    waitFor([&] { return !delegate.menuBar()->isPanelOpen(); }, 2000);

    delegate.router().setScreen(Screen::battery);
    if (!waitFor([&] { return shown<BatteryView>(*window) != nullptr; }))
        return 5;
    BatteryView* page = shown<BatteryView>(*window);
    if (page->messageCard()->isVisible())
        out << "MESSAGE " << page->messageLabel()->text() << Qt::endl;
    out << "FOOTNOTE " << (page->footnote()->isVisible() ? "shown" : "hidden") << Qt::endl;
    grab(fixture ? QStringLiteral("end-to-end-laptop-battery") : QStringLiteral("end-to-end-machine-battery"));
    if (!fixture)
        return 0;

    out << "HEADLINE " << page->statusCard()->headlineLabel()->text() << Qt::endl;
    out << "SUBLINE " << page->statusCard()->sublineLabel()->text() << Qt::endl;
    for (AdviceRow* advice : page->adviceCard()->rows())
        out << "ADVICE " << advice->adviceID() << Qt::endl;
    PillButton* apply = page->adviceCard()->applyButton();
    out << "APPLY " << apply->text() << Qt::endl;
    apply->click();
    if (!waitFor([&] { return !advisor->isApplying() && advisor->results().size() == 2; }, 20000))
        return 6;
    waitFor([&] { return page->statusCard()->lowPowerChip()->isVisible(); });
    for (const BatteryAdvisor::Result& result : advisor->results())
        out << "RESULT " << result.title << " | " << result.detail << Qt::endl;
    out << "CHIP " << (page->statusCard()->lowPowerChip()->isVisible() ? "shown" : "hidden") << Qt::endl;
    int entries = 0;
    for (const HistoryEntry& entry : delegate.history().entries())
        entries += entry.kind == HistoryEntry::Kind::battery ? 1 : 0;
    out << "ENTRIES " << entries << Qt::endl;
    grab(QStringLiteral("end-to-end-laptop-applied"));
    out << "APPLIED" << Qt::endl;
    if (!waitFor([&] { return QFileInfo::exists(args.at(5)); }, 30000))
        return 7;

    const auto rowOf = [&](const QString& id) -> ResultRow* {
        for (ResultRow* result : page->resultsCard()->rows())
            if (result->result().id == id)
                return result;
        return nullptr;
    };
    ResultRow* low = rowOf(QStringLiteral("lowpower"));
    if (!low || !low->undoButton())
        return 8;
    low->undoButton()->click();
    if (!waitFor([&] {
            ResultRow* r = rowOf(QStringLiteral("lowpower"));
            return r && r->result().detail == QStringLiteral("Le mode Économie d'énergie est resté activé");
        })) {
        for (const BatteryAdvisor::Result& result : advisor->results())
            out << "STUCK " << result.id << " | " << result.detail << " | " << result.undone << Qt::endl;
        return 9;
    }
    low = rowOf(QStringLiteral("lowpower"));
    out << "LOWPOWER " << low->result().detail << " | " << (low->undoButton() ? low->undoButton()->text() : QStringLiteral("no button"))
        << Qt::endl;
    ResultRow* dim = rowOf(QStringLiteral("dim"));
    if (!dim || !dim->undoButton())
        return 10;
    dim->undoButton()->click();
    if (!waitFor([&] {
            ResultRow* r = rowOf(QStringLiteral("dim"));
            return r && r->result().undone;
        }))
        return 11;
    out << "DIM undone" << Qt::endl;
    grab(QStringLiteral("end-to-end-laptop-undone"));
    out << "UNDONE" << Qt::endl;

    // The test plugs the machine in.
    if (!waitFor([&] {
            sample(delegate.monitor());
            return page->state() == BatteryView::State::pluggedIn;
        }, 30000))
        return 12;
    out << "PLUGGED " << page->shownBlocks().size() << " results " << advisor->results().size() << Qt::endl;
    grab(QStringLiteral("end-to-end-laptop-plugged"));
    return 0;
}
