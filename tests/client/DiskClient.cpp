// The disk screens on a real display, over a real home: the disk screen scans the home named by its
// first argument, its "Gros fichiers oubliés" tile opens the review, which presses "Mettre à la
// corbeille" and then the toast's "Restaurer", saving a screenshot after each into the folder of its
// second argument and writing on its output what happened, line by line. The test that starts it
// checks the home afterwards.
#include "ClientSteps.h"
#include "ClientWindow.h"
#include "HomeFolders.h"
#include "FakeApps.h"
#include "Stores/DiskStore.h"
#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "Stores/Router.h"
#include "Design/Theme.h"
#include "Platform/Apps.h"
#include "Platform/Linux/Machine/LinuxClock.h"
#include "Platform/Linux/Files/LinuxTrash.h"
#include "Platform/Linux/Files/LinuxUserFiles.h"
#include "Platform/Linux/Machine/MainThreadTimers.h"
#include "Platform/Linux/Apps/XdgAppFiles.h"
#include "Views/Disk/DiskCategoryView.h"
#include "Views/Disk/DiskView.h"
#include "Views/Shell/ToastView.h"
#include "Design/PillButton.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QStackedLayout>
#include <QTextStream>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = clientArguments(2);
    if (args.isEmpty())
        return 2;
    QTextStream out(stdout);
    const QString home = args.at(1);
    const QString shots = args.at(2);

    const UserFolders folders = homeFolders(home);

    LinuxClock clock;
    MainThreadTimers timers;
    LinuxUserFiles files(folders);
    LinuxTrash trash(folders, clock);
    FakeApps apps; // no app runs or is installed: only the files matter here
    apps.own = QStringLiteral("sorvel");
    XdgAppFiles appFiles(home + "/.local/share/Sorvel");
    HistoryStore history(appFiles, clock);
    DiskStore store(files, trash, apps, clock, timers, history);
    Router router;
    ToastCenter toasts(timers);

    ClientWindow window(toasts);
    // The page the router names, as the main window shows it.
    auto* pages = new QStackedLayout;
    auto* disk = new DiskView(store, router, clock, &window);
    auto* review = new DiskCategoryView(store, router, toasts, &window);
    pages->addWidget(disk);
    pages->addWidget(review);
    window.column()->addLayout(pages, 1);
    router.setScreen(Screen::disk);
    QObject::connect(&router, &Router::screenChanged, &window, [&] {
        pages->setCurrentWidget(router.screen() == Screen::diskCategory ? static_cast<QWidget*>(review) : disk);
    });
    window.resize(980, 760);
    window.show();

    // The first visit scans by itself.
    if (!waitFor([&] { return store.report().has_value() && !store.isScanning(); }))
        return 3;
    saveShot(window, shots + "/end-to-end-disk.png");
    QAbstractButton* open = buttonNamed(window, QStringLiteral("Voir les fichiers de Gros fichiers oubliés"));
    if (!open)
        return 9;
    open->click();
    if (!waitFor([&] { return review->isVisible() && router.screen() == Screen::diskCategory; }))
        return 10;
    out << "REVIEW " << review->rows().size() << Qt::endl;
    saveShot(window, shots + "/end-to-end-review.png");

    QAbstractButton* act = buttonNamed(window, QStringLiteral("Mettre à la corbeille"));
    if (!act || !act->isEnabled())
        return 4;
    act->click();
    if (!waitFor([&] { return toasts.current() && toasts.current()->actionLabel; }))
        return 5;
    out << "TOAST " << toasts.current()->text << Qt::endl;
    saveShot(window, shots + "/end-to-end-trashed.png");
    history.waitForWrites();
    out << "JOURNAL " << history.filePath() << Qt::endl;
    if (!waitFor([&] { return !store.isScanning(); }))
        return 6;

    QAbstractButton* restore = buttonNamed(window, QStringLiteral("Restaurer"));
    if (!restore)
        return 7;
    restore->click();
    if (!waitFor([&] { return toasts.current() && !toasts.current()->actionLabel; }))
        return 8;
    out << "TOAST " << toasts.current()->text << Qt::endl;
    waitFor([&] { return !store.isScanning(); });
    saveShot(window, shots + "/end-to-end-restored.png");
    history.waitForWrites();
    return 0;
}
