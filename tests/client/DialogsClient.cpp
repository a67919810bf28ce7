// The real app's dialogs and its health page on a real display, each looked at in the X server's own
// pixels, over a fixture home: the stuck-app card for an app that stopped answering (its process id is
// the second argument) and for one that refuses to close (the third), the uninstall dialog while it
// searches the leftovers of "Outil" and with its rows, scrolled by the wheel, the permanent delete
// and the empty-trash dialogs, and the add-protected-apps dialog. First argument: the folder for the
// pictures. It writes the lines of SurfaceReport, and its own:
//   STUCK <title>                                      the stuck-app card's title
//   FINDING yes|no                                     the uninstall dialog showed its search
//   LIST <rows> <content height> <viewport height> <scroll range>
//   SCROLLED <value>                                   where the wheel took the list
//   DONE
#include "RunningApp.h"
#include "ClientSteps.h"
#include "ScreenPictures.h"
#include "SurfaceReport.h"
#include "Stores/DiskStore.h"
#include "Stores/Router.h"
#include "App/MainWindowController.h"
#include "Design/Motion.h"
#include "Design/NacreLoader.h"
#include "Design/PillButton.h"
#include "Views/Live/AppRow.h"
#include "Views/Live/AppsSection.h"
#include "Views/Disk/DiskCategoryView.h"
#include "Views/Disk/PermanentDeleteDialog.h"
#include "Views/Health/HealthCard.h"
#include "Views/Health/HealthView.h"
#include "Views/Live/LiveView.h"
#include "Views/Shell/RootView.h"
#include "Views/Settings/AddProtectedAppView.h"
#include "Views/Shell/StuckAppDialog.h"
#include "Views/Uninstall/UninstallDialog.h"
#include "Views/Uninstall/UninstallRow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

namespace {

AppRow* rowOf(QWidget& window, int32_t pid)
{
    LiveView* live = shown<LiveView>(window);
    if (!live || !live->appsSection())
        return nullptr;
    for (AppRow* row : live->appsSection()->appRows())
        if (row->isVisible() && row->app().id == pid)
            return row;
    return nullptr;
}

QAbstractButton* buttonStarting(QWidget& root, const QString& start)
{
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().startsWith(start))
            return button;
    return nullptr;
}

// The picture of the window as it is drawn now, without a turn of the event loop: work that ends on
// a later turn (a search on a worker) has not been taken in. Only layouts settle first; the dim layer
// that fades in is shown at its end, as the eye sees it a moment later.
QImage pictureNow(QWidget& window, QWidget& dialog)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(dialog.parentWidget()->graphicsEffect()))
        fade->setOpacity(1);
    window.repaint();
    return ScreenPictures::ofWindow(window);
}

// Quits an app from its live row, as the user does, and waits for the stuck-app card it brings.
StuckAppDialog* quitToStuckCard(QWidget& window, AppDelegate& delegate, int32_t pid)
{
    delegate.router().setScreen(Screen::live);
    AppRow* row = nullptr;
    if (!waitFor([&] { return (row = rowOf(window, pid)) && row->button() && row->button()->text() == "Quitter"; }, 30000))
        return nullptr;
    for (QWidget* up = row->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(row, 0, 40);
    row->button()->click();
    StuckAppDialog* card = nullptr;
    waitFor([&] { return (card = shown<StuckAppDialog>(window)) != nullptr; }, 15000);
    return card;
}

// The app on the display and what each step looks at.
struct Run {
    AppDelegate& delegate;
    QWidget& window;
    RootView& root;
    SurfaceReport& report;

    // The health page, at its top and scrolled to the end of its grid, once its pass has ended.
    int health()
    {
        delegate.router().setScreen(Screen::health);
        HealthView* page = nullptr;
        int cards = 0;
        QElapsedTimer still;
        still.start();
        waitFor([&] {
            page = shown<HealthView>(window);
            const int now = page ? int(page->findChildren<HealthCard*>().size()) : 0;
            if (now != cards) {
                cards = now;
                still.restart();
            }
            return cards > 0 && still.elapsed() > 1500;
        }, 30000);
        if (!page || cards == 0)
            return 10;
        settle(900);
        const QString name = QStringLiteral("page-health");
        report.check(name, ScreenPictures::ofWindow(window), ScreenPictures::inWindow(*page));
        report.checkTexts(name, *page, QRect());
        report.checkShadows(name, *page);
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        settle(600);
        report.check(name + QStringLiteral("-end"), ScreenPictures::ofWindow(window), ScreenPictures::inWindow(*page));
        return 0;
    }

    // An app that stopped answering is forced to quit; one that keeps a document is kept open.
    int stuckApps(int32_t frozen, int32_t keeper)
    {
        StuckAppDialog* stuck = quitToStuckCard(window, delegate, frozen);
        if (!stuck)
            return 20;
        settle(900);
        report.out() << "STUCK " << stuck->shownTitle() << Qt::endl;
        report.checkDialog(QStringLiteral("stuck-not-responding"), window, *stuck);
        stuck->primaryButton()->click(); // "Forcer à quitter"
        if (!waitFor([&] { return !shown<StuckAppDialog>(window); }))
            return 21;
        stuck = quitToStuckCard(window, delegate, keeper);
        if (!stuck)
            return 22;
        settle(900);
        report.out() << "STUCK " << stuck->shownTitle() << Qt::endl;
        report.checkDialog(QStringLiteral("stuck-unsaved"), window, *stuck);
        stuck->cancelButton()->click(); // "Garder … ouvert"
        return waitFor([&] { return !shown<StuckAppDialog>(window); }) ? 0 : 23;
    }

    // The uninstall dialog of "Outil" while it searches, then with its rows, scrolled by the wheel.
    int uninstall()
    {
        delegate.router().setScreen(Screen::uninstall);
        UninstallRow* outil = nullptr;
        if (!waitFor([&] {
                outil = shown<UninstallRow>(window, [](const UninstallRow* row) { return row->shownName() == "Outil"; });
                return outil && outil->button()->isEnabled();
            }, 30000))
            return 30;
        settle(900);
        outil->button()->click();
        auto* dialog = shown<UninstallDialog>(window);
        if (!dialog)
            return 31;
        const QImage finding = pictureNow(window, *dialog);
        report.out() << "FINDING " << (dialog->loader()->isVisible() ? "yes" : "no") << Qt::endl;
        report.check(QStringLiteral("uninstall-finding"), finding, ScreenPictures::inWindow(*dialog));
        report.checkCut(QStringLiteral("uninstall-finding"), *dialog);
        if (!waitFor([&] { return !dialog->loader()->isVisible() && !dialog->rows().empty(); }))
            return 32;
        settle(900);
        report.checkDialog(QStringLiteral("uninstall-rows"), window, *dialog);
        QScrollArea* list = dialog->list();
        int content = 0;
        for (QWidget* row : dialog->rows())
            content += row->height();
        content += int(dialog->rows().size()) - 1;
        report.out() << "LIST " << dialog->rows().size() << ' ' << content << ' ' << list->viewport()->height() << ' '
                     << list->verticalScrollBar()->maximum() << Qt::endl;
        // The wheel, turned over the list by the server's own pointer once it rests there.
        const QPoint over = list->viewport()->mapToGlobal(list->viewport()->rect().center());
        QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(over.x()), QString::number(over.y())});
        waitFor([&] { return list->viewport()->underMouse(); }, 3000);
        settle(300);
        QProcess::execute(QStringLiteral("xdotool"), {"click", "--repeat", "3", "--delay", "80", "5"});
        waitFor([&] { return list->verticalScrollBar()->value() > 0; }, 5000);
        settle(600);
        report.out() << "SCROLLED " << list->verticalScrollBar()->value() << Qt::endl;
        report.check(QStringLiteral("uninstall-scrolled"), ScreenPictures::ofWindow(window),
                     ScreenPictures::inWindow(*dialog));
        dialog->cancelButton()->click();
        return waitFor([&] { return !shown<UninstallDialog>(window); }) ? 0 : 33;
    }

    // The permanent delete of the whole selection, then the Trash's own review and its emptying.
    int disk()
    {
        delegate.router().setScreen(Screen::disk);
        DiskStore& store = delegate.disk();
        QAbstractButton* clean = nullptr;
        if (!waitFor([&] {
                return store.report() && !store.isScanning()
                    && (clean = buttonStarting(window, QStringLiteral("Libérer "))) && clean->isEnabled();
            }, 60000)) {
            report.out() << "DEBUG report " << store.report().has_value() << " scanning " << store.isScanning()
                         << " total " << store.selectedTotal() << Qt::endl;
            if (store.report())
                for (const auto& c : store.report()->categories)
                    report.out() << "DEBUG cat " << c.title << ' ' << c.items.size() << Qt::endl;
            for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
                if (b->isVisible())
                    report.out() << "DEBUG button " << b->text() << " / " << b->accessibleName() << Qt::endl;
            return 40;
        }
        settle(900);
        report.check(QStringLiteral("page-disk"), ScreenPictures::ofWindow(window), ScreenPictures::inWindow(*root.page()));
        report.checkShadows(QStringLiteral("page-disk"), *root.page());
        clean->click();
        PermanentDeleteDialog* dialog = nullptr;
        if (!waitFor([&] { return (dialog = shown<PermanentDeleteDialog>(window)) != nullptr; }))
            return 41;
        settle(900);
        report.checkDialog(QStringLiteral("permanent-delete"), window, *dialog);
        if (QAbstractButton* cancel = buttonNamed(*dialog, QStringLiteral("Annuler")))
            cancel->click();
        if (!waitFor([&] { return !shown<PermanentDeleteDialog>(window); }))
            return 42;
        QAbstractButton* trash = buttonNamed(window, QStringLiteral("Voir les fichiers de Corbeille"));
        if (!trash)
            return 43;
        trash->click();
        DiskCategoryView* review = nullptr;
        if (!waitFor([&] {
                review = shown<DiskCategoryView>(window);
                return review && review->appearance() == DiskCategoryView::Appearance::review && review->actionButton();
            }))
            return 44;
        settle(900);
        const QString name = QStringLiteral("page-review");
        report.check(name, ScreenPictures::ofWindow(window), ScreenPictures::inWindow(*root.page()));
        report.checkTexts(name, *root.page(), QRect());
        report.checkShadows(name, *root.page());
        review->actionButton()->click();
        if (!waitFor([&] { return (dialog = shown<PermanentDeleteDialog>(window)) != nullptr; }))
            return 45;
        settle(900);
        report.out() << "EMPTY " << dialog->shownTitle() << Qt::endl;
        report.checkDialog(QStringLiteral("empty-trash"), window, *dialog);
        if (QAbstractButton* cancel = buttonNamed(*dialog, QStringLiteral("Annuler")))
            cancel->click();
        return waitFor([&] { return !shown<PermanentDeleteDialog>(window); }) ? 0 : 46;
    }

    // The apps to protect, once listed.
    int protect()
    {
        delegate.router().setScreen(Screen::settings);
        delegate.router().setSettingsTab(SettingsTab::general);
        QAbstractButton* add = nullptr;
        if (!waitFor([&] { return (add = buttonNamed(window, QStringLiteral("Ajouter"))) != nullptr; }))
            return 50;
        settle(600);
        add->click();
        AddProtectedAppView* dialog = nullptr;
        if (!waitFor([&] { return (dialog = shown<AddProtectedAppView>(window)) && dialog->isLoaded(); }))
            return 51;
        settle(900);
        report.checkDialog(QStringLiteral("add-protected-app"), window, *dialog);
        dialog->cancel();
        settle(300);
        return 0;
    }
};

} // namespace

int main(int argc, char** argv)
{
    SystemPlatform::chooseWindowSystem();
    QApplication app(argc, argv);
    const QStringList args = clientArguments(3);
    if (args.isEmpty())
        return 2;
    const QString shots = args.at(1);
    const int32_t frozen = args.at(2).toInt();
    const int32_t keeper = args.at(3).toInt();
    QDir().mkpath(shots);
    SurfaceReport report(shots);
    Motion::setEnabled(false);

    RunningApp running;
    AppDelegate& delegate = *running.delegate;
    delegate.launch();
    if (!delegate.mainWindow())
        return 3;
    QWidget& window = *delegate.mainWindow()->window();
    waitPlaced(window);
    if (!waitFor([&] { return delegate.monitor().snapshot().has_value(); }, 30000))
        return 4;
    auto* root = shown<RootView>(window);
    if (!root)
        return 5;
    // The hang check needs a few pings left unanswered before it calls the frozen app stuck: the
    // steps that need no app come first.
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    Run run{delegate, window, *root, report};
    for (const std::function<int()>& step : std::initializer_list<std::function<int()>>{
             [&] { return run.health(); },
             [&] { return run.disk(); },
             [&] { return run.uninstall(); },
             [&] { return run.protect(); },
             [&] {
                 waitFor([] { return false; }, std::max<int>(0, 9000 - int(sinceLaunch.elapsed())));
                 return run.stuckApps(frozen, keeper);
             },
         })
        if (const int failed = step())
            return failed;
    report.out() << "DONE" << Qt::endl;
    return 0;
}
