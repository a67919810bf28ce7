// The real app's main window on a real display, its live list showing the system's services and
// background tasks. Arguments: the folder for the screenshots, then what to do:
// - "open" and pairs of a name and a pid: each service row of that name holding that process (the
//   test's own, never another one of the same name on the machine) is opened to its page and left
//   again. For each, the client writes where to press ("ROW x y", then "BACK x y", in screen coordinates), and what the
//   page shows ("SHOWN task|item", "NAME …", "NOTE …"); a press that opened another row's page
//   gives "MISSED …" and a new "ROW x y".
// - "pause", a task's name and its pid: its page is opened, then "PAUSE x y" names the pause button; once
//   paused ("PAUSED"), "RESUME x y" the button that ends it; once resumed ("RESUMED"), "PAUSE x y"
//   again, and "PAUSED" again: the client then waits to be killed.
// - "launch": the app starts, writes "STARTED", and waits to be ended.
#include "RunningApp.h"
#include "ClientSteps.h"
#include "Stores/BackgroundPauser.h"
#include "Stores/Router.h"
#include "App/MainWindowController.h"
#include "Design/Motion.h"
#include "Design/CentredText.h"
#include "Platform/Defaults.h"
#include "Views/Live/AppRow.h"
#include "Views/Live/AppsSection.h"
#include "Views/Detail/AppDetailView.h"
#include "Design/BackPill.h"
#include "Views/Detail/DetailBody.h"
#include "Views/Detail/DetailHero.h"
#include "Views/Detail/DetailView.h"
#include "Views/Live/LiveView.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTextStream>

#include <algorithm>

namespace {

AppRow* serviceRow(QWidget* window, const QString& name, int32_t pid)
{
    LiveView* live = shown<LiveView>(*window);
    if (!live || !live->appsSection())
        return nullptr;
    for (AppRow* row : live->appsSection()->serviceRows()) {
        const AppUsage& app = row->app();
        if (row->isVisible() && app.name == name && app.kind != AppUsage::Kind::app
            && (app.id == pid || std::find(app.pids.begin(), app.pids.end(), pid) != app.pids.end()))
            return row;
    }
    return nullptr;
}

QPoint centreOf(QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

QAbstractButton* buttonStartingWith(QWidget& root, const QStringList& starts)
{
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        for (const QString& start : starts)
            if (button->isVisible() && button->isEnabled() && button->text().startsWith(start))
                return button;
    return nullptr;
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
    const QString mode = args.at(2);
    QTextStream out(stdout);
    Motion::setEnabled(false);

    RunningApp running;
    AppDelegate& delegate = *running.delegate;
    running.platform.defaults().setBool(QStringLiteral("liveShowServices"), true);
    delegate.launch();
    if (!delegate.mainWindow())
        return 3;
    if (mode == QLatin1String("launch")) {
        out << "STARTED" << Qt::endl;
        return app.exec();
    }
    QWidget* window = delegate.mainWindow()->window();
    const auto page = [&]() -> AppDetailView* { return shown<AppDetailView>(*window); };

    // Brings the named row into view and has the test press it; false when it never shows. The list
    // follows the services' work, so a row may move under the pointer between the two: a press that
    // opened another row's page says "MISSED", comes back and asks again.
    const auto openRow = [&](const QString& name, int32_t pid) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            delegate.router().setScreen(Screen::live);
            // A service is listed while it works; one that pauses a moment leaves the list and comes back.
            AppRow* row = nullptr;
            const bool placed = waitFor([&] {
                row = serviceRow(window, name, pid);
                if (!row)
                    return false;
                for (QWidget* up = row->parentWidget(); up; up = up->parentWidget())
                    if (auto* scroll = qobject_cast<QScrollArea*>(up))
                        scroll->ensureWidgetVisible(row, 0, 40);
                waitPlaced(*window);
                row = serviceRow(window, name, pid);
                return row != nullptr;
            }, 30000);
            if (!placed) {
                out << "NO ROW " << name << Qt::endl;
                return false;
            }
            const QPoint press = row->mapToGlobal(QPoint(row->width() / 3, row->height() / 2));
            out << "ROW " << press.x() << ' ' << press.y() << Qt::endl;
            if (!waitFor([&] { return page() && page()->view() && page()->view()->isVisible(); }, 5000)) {
                out << "MISSED nothing" << Qt::endl;
                continue;
            }
            DetailBody* body = page()->view()->body();
            waitFor([&] { return !body->hero()->headline()->plainText().isEmpty(); });
            const QString headline = body->hero()->headline()->plainText();
            if (headline != name) {
                out << "MISSED " << headline << Qt::endl;
                continue;
            }
            out << "SHOWN " << (page()->shown() == AppDetailView::Shown::task ? "task" : "item") << Qt::endl;
            out << "NAME " << headline << Qt::endl;
            return true;
        }
        return false;
    };

    if (mode == QLatin1String("open")) {
        for (qsizetype i = 3; i + 1 < args.size(); i += 2) {
            if (!openRow(args.at(i), args.at(i + 1).toInt()))
                return 4;
            saveShot(*window, shots + QStringLiteral("/services-") + QString::number((i - 1) / 2) + QStringLiteral(".png"));
            BackPill* back = page()->view()->body()->hero()->backPill();
            const QPoint press = back->mapToGlobal(QPoint(back->height() / 2, back->height() / 2));
            out << "BACK " << press.x() << ' ' << press.y() << Qt::endl;
            if (!waitFor([&] { return delegate.router().screen() == Screen::live && shown<LiveView>(*window); }, 30000)) {
                out << "STILL ON DETAIL" << Qt::endl;
                return 5;
            }
            out << "LIVE" << Qt::endl;
        }
        return 0;
    }

    if (mode == QLatin1String("pause") && args.size() > 4) {
        const QString task = args.at(3);
        if (!openRow(task, args.at(4).toInt()))
            return 4;
        if (!delegate.pauser())
            return 6;
        BackgroundPauser& pauser = *delegate.pauser();
        const QStringList pausing{QStringLiteral("Mettre en pause"), QStringLiteral("Pause 1")};
        for (int round = 0; round < 2; ++round) {
            QAbstractButton* pause = nullptr;
            if (!waitFor([&] { return (pause = buttonStartingWith(*window, pausing)) != nullptr; }, 30000))
                return 6;
            out << "PAUSE " << centreOf(pause).x() << ' ' << centreOf(pause).y() << Qt::endl;
            if (!waitFor([&] { return pauser.pauses().contains(task); }, 30000))
                return 7;
            out << "PAUSED" << Qt::endl;
            if (round == 1)
                break;
            QAbstractButton* resume = nullptr;
            if (!waitFor([&] { return (resume = buttonNamed(*window, QStringLiteral("Reprendre maintenant"))) != nullptr; },
                         30000))
                return 8;
            out << "RESUME " << centreOf(resume).x() << ' ' << centreOf(resume).y() << Qt::endl;
            if (!waitFor([&] { return !pauser.pauses().contains(task); }, 30000))
                return 9;
            out << "RESUMED" << Qt::endl;
        }
        return app.exec();
    }
    return 2;
}
