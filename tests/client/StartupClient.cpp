// The startup screen in the app's window on a real display, over a real config home: it opens
// "Démarrage", switches the system autostart entry named by its second argument off from its card,
// then undoes that from the journal's row, saving a screenshot after each step into the folder of its
// third argument and writing on its output what happened, line by line. The test that starts it
// checks the files afterwards.
#include "ClientSteps.h"
#include "FakeApps.h"
#include "MemoryDefaults.h"
#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "Stores/StartupStore.h"
#include "Stores/ToastCenter.h"
#include "Stores/Preferences.h"
#include "Stores/Router.h"
#include "Design/SorvelSwitch.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Services/LinuxStartupItems.h"
#include "Platform/Linux/Machine/MainThreadTimers.h"
#include "Platform/Linux/Apps/XdgAppFiles.h"
#include "System/AppProtection.h"
#include "System/LoginItem.h"
#include "System/MachineInfo.h"
#include "System/SystemMonitor.h"
#include "Views/History/HistoryRow.h"
#include "Views/History/HistoryView.h"
#include "Views/Shell/RootView.h"
#include "Views/Startup/StartupCard.h"
#include "Views/Startup/StartupView.h"
#include "Design/PillButton.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = clientArguments(3);
    if (args.isEmpty())
        return 2;
    QTextStream out(stdout);
    const QString home = args.at(1);
    const QString entryPath = args.at(2);
    const QString shots = args.at(3);

    LinuxStartupItems::Roots roots;
    roots.configHome = home + "/config";
    roots.configDirs = {home + "/etc"};
    roots.dataDirs = {home + "/data"};
    roots.dataHome = home + "/data";
    roots.desktops = {QStringLiteral("GNOME")};
    roots.executable = QCoreApplication::applicationFilePath();
    LinuxStartupItems items(roots);
    LoginItem loginItem(items);
    LinuxClock clock;
    MainThreadTimers timers;
    MemoryDefaults defaults;
    FakeApps apps; // no app runs: the entries are rated by their kind
    Preferences preferences(defaults, apps);
    AppProtection protection([&preferences](const QString& id) { return preferences.isProtected(id); });
    SystemMonitor monitor([] { return SystemMonitor::Reading{}; }, protection, apps, clock, timers);
    XdgAppFiles appFiles(home + "/data/Sorvel");
    HistoryStore history(appFiles, clock);
    StartupStore startup({items, loginItem, monitor, protection, apps, defaults, history, clock});
    history.setUndoHandler(startup);
    Router router;
    ToastCenter toasts(timers);
    InboxStore inbox(defaults, clock);
    const MachineInfo mac{};
    // Every screen has an entry, as in the app's window; this run opens two of them.
    RootView::Pages pages;
    for (Screen screen : allScreens)
        pages[screen] = []() -> QWidget* { return nullptr; };
    pages[Screen::startup] = [&]() -> QWidget* { return new StartupView(startup); };
    pages[Screen::history] = [&]() -> QWidget* { return new HistoryView({history, toasts, clock}); };
    RootView window({router, toasts, clock, inbox, mac}, pages, {});
    window.setWindowTitle(QStringLiteral("Sorvel"));
    window.resize(1240, 860);
    window.show();
    router.setScreen(Screen::startup);
    if (!waitFor([&] { return shown<StartupView>(window) && !startup.isLoading() && !startup.entries().empty(); }))
        return 3;
    saveShot(window, shots + "/end-to-end-list.png", 500);

    StartupCard* card = nullptr;
    for (StartupCard* c : window.findChildren<StartupCard*>())
        if (c->entry().id == "login:" + entryPath)
            card = c;
    if (!card)
        return 4;
    out << "CARD " << card->entry().name << " " << (card->toggle()->isOn() ? "on" : "off") << Qt::endl;
    card->toggle()->click();
    if (!waitFor([&] { return startup.busy().isEmpty() && !card->toggle()->isOn(); }))
        return 5;
    out << "SWITCHED " << (card->toggle()->isOn() ? "on" : "off") << Qt::endl;
    saveShot(window, shots + "/end-to-end-off.png");
    history.waitForWrites();

    router.setScreen(Screen::history);
    HistoryRow* row = nullptr;
    if (!waitFor([&] { return (row = shown<HistoryRow>(window)) && row->undoButton(); }))
        return 6;
    row->undoButton()->click();
    if (!waitFor([&] { return !history.entries().empty() && history.entries().front().undone; }))
        return 7;
    out << "UNDONE" << Qt::endl;
    history.waitForWrites();

    router.setScreen(Screen::startup);
    card = nullptr;
    if (!waitFor([&] {
            for (StartupCard* c : window.findChildren<StartupCard*>())
                if (c->isVisible() && c->entry().id == "login:" + entryPath && !startup.isLoading())
                    card = c;
            return card && card->toggle()->isOn();
        }))
        return 8;
    out << "CARD " << card->entry().name << " " << (card->toggle()->isOn() ? "on" : "off") << Qt::endl;
    saveShot(window, shots + "/end-to-end-back.png");
    return 0;
}
