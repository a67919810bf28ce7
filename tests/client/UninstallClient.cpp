// The uninstaller's screen and dialog on a real display, over a real home and the real desktop
// entries, processes and Trash: it lists the apps the home named by its first argument holds, picks
// "Probe" (running: its pid is the third argument), quits it from the dialog, moves it to the Trash,
// undoes that from the journal, then uninstalls "Outil" and brings it back with the toast's
// "Restaurer". Screenshots go to the folder of its second argument; what happened is written on its
// output line by line. The test that starts it checks the home afterwards.
#include "ClientSteps.h"
#include "ClientWindow.h"
#include "HomeFolders.h"
#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "Stores/TrashRestorer.h"
#include "Stores/Uninstaller.h"
#include "Stores/Router.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "Platform/Linux/Apps/LinuxApps.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Machine/LinuxMachineIdentity.h"
#include "Platform/Linux/Processes/LinuxProcessControl.h"
#include "Platform/Linux/Files/LinuxTrash.h"
#include "Platform/Linux/Files/LinuxUserFiles.h"
#include "Platform/Linux/Apps/LinuxWorkspace.h"
#include "Platform/Linux/Machine/MainThreadTimers.h"
#include "Platform/Linux/Apps/XdgAppFiles.h"
#include "Views/Shell/ToastView.h"
#include "Views/Uninstall/UninstallDialog.h"
#include "Views/Uninstall/UninstallRow.h"
#include "Views/Uninstall/UninstallView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTextStream>
#include <QVBoxLayout>

#include <csignal>
#include <unistd.h>

namespace {

// Gone, or ended and not yet reaped by the test that started it.
bool hasEnded(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

UninstallRow* rowNamed(UninstallView& view, const QString& name)
{
    return shown<UninstallRow>(view, [&name](const UninstallRow* row) { return row->shownName() == name; });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = clientArguments(3);
    if (args.isEmpty())
        return 2;
    QTextStream out(stdout);
    const QString home = args.at(1);
    const QString shots = args.at(2);
    const pid_t probe = pid_t(args.at(3).toInt());

    const UserFolders folders = homeFolders(home);

    LinuxClock clock;
    MainThreadTimers timers;
    LinuxUserFiles files(folders);
    LinuxTrash trash(folders, clock);
    LinuxProcessControl control;
    LinuxApps::Roots roots = LinuxApps::Roots::fromEnvironment();
    roots.dataHome = folders.dataHome;
    roots.dataDirs = {home + "/system-share"}; // none of the machine's own entries
    roots.home = home;
    roots.keptFolders = {folders.cacheHome, folders.stateHome, folders.configHome, folders.downloads,
                         folders.videos, folders.desktop, folders.documents};
    LinuxApps apps(roots);
    apps.setProcessControl(&control);
    LinuxWorkspace workspace;
    LinuxMachineIdentity identity;
    XdgAppFiles appFiles(home + "/.local/share/Sorvel");
    HistoryStore history(appFiles, clock);
    TrashRestorer restorer(trash);
    history.setUndoHandler(restorer);
    Router router;
    ToastCenter toasts(timers);
    Uninstaller uninstaller(apps, files, trash, workspace, identity, history, clock);
    uninstaller.toasts = &toasts;

    ClientWindow window(toasts);
    auto* view = new UninstallView(uninstaller, router, clock, &window);
    window.column()->addWidget(view, 1);
    UninstallDialog* dialog = nullptr;
    QObject::connect(&router, &Router::modalChanged, &window, [&] {
        delete dialog;
        dialog = nullptr;
        if (router.modal() == Modal::uninstall) {
            dialog = new UninstallDialog(uninstaller, router, timers, &window);
            dialog->resize(dialog->sizeHint());
            dialog->move((window.width() - dialog->width()) / 2, 20);
            dialog->show();
            dialog->raise();
        }
    });
    window.resize(980, 860);
    window.show();
    const auto shot = [&](const QString& name) { saveShot(window, shots + "/end-to-end-" + name + ".png"); };

    if (!waitFor([&] { return rowNamed(*view, "Probe") && rowNamed(*view, "Outil") && !uninstaller.isMeasuring(); }))
        return 3;
    out << "LISTED " << view->shownRows().size() << Qt::endl;
    shot("list");

    // Probe, running: the warning until "Quitter Probe" ends it.
    rowNamed(*view, "Probe")->button()->click();
    if (!dialog || !waitFor([&] { return !uninstaller.isFindingParts() && dialog->isRunning(); }))
        return 4;
    out << "WARNING " << dialog->warningText() << Qt::endl;
    out << "PARTS " << dialog->rows().size() << Qt::endl;
    shot("running");
    QAbstractButton* quit = buttonNamed(window, "Quitter Probe");
    if (!quit)
        return 5;
    quit->click();
    if (!waitFor([&] { return hasEnded(probe); }))
        return 6;
    // The next tick of the dialog sees it gone.
    if (!waitFor([&] { return dialog->primaryButton()->isEnabled(); }, 3000))
        return 7;
    out << "BUTTON " << dialog->primaryButton()->text() << Qt::endl;
    dialog->primaryButton()->click();
    if (!waitFor([&] { return toasts.current() && toasts.current()->actionLabel; }))
        return 8;
    out << "TOAST " << toasts.current()->text << Qt::endl;
    out << "STILL_LISTED " << (rowNamed(*view, "Probe") ? "yes" : "no") << Qt::endl;
    shot("trashed");
    history.waitForWrites();
    out << "TRASHINFO " << (QFileInfo::exists(home + "/.local/share/Trash/info/Probe.trashinfo") ? "yes" : "no")
        << Qt::endl;
    if (history.entries().empty())
        return 9;
    out << "ENTRY " << history.entries()[0].title << Qt::endl;

    // The journal's undo.
    history.undo(history.entries()[0], nullptr);
    if (!waitFor([&] { return history.entries()[0].undone; }))
        return 10;
    history.waitForWrites();
    out << "UNDONE" << Qt::endl;

    // A second app through "Restaurer".
    uninstaller.load();
    if (!waitFor([&] { return !uninstaller.isLoading() && rowNamed(*view, "Outil") && !uninstaller.isMeasuring(); }))
        return 11;
    rowNamed(*view, "Outil")->button()->click();
    if (!dialog || !waitFor([&] { return !uninstaller.isFindingParts() && dialog->primaryButton()->isEnabled(); }))
        return 12;
    dialog->primaryButton()->click();
    if (!waitFor([&] { return toasts.current() && toasts.current()->text.startsWith("Outil"); }))
        return 13;
    out << "TOAST " << toasts.current()->text << Qt::endl;
    // The toast shows on the window's next turn of the event loop.
    QAbstractButton* restore = nullptr;
    if (!waitFor([&] { return (restore = buttonNamed(window, QStringLiteral("Restaurer"))) != nullptr; }, 3000))
        return 14;
    restore->click();
    if (!waitFor([&] { return toasts.current() && toasts.current()->text == "Outil a été restaurée"; }))
        return 15;
    out << "TOAST " << toasts.current()->text << Qt::endl;
    waitFor([&] { return !uninstaller.isLoading() && !uninstaller.isMeasuring(); });
    shot("restored");
    history.waitForWrites();
    return 0;
}
