// The real app's main window on a real display, taken from the live list to an app's solutions
// screen and back. Arguments: the folder for the screenshots, then the process id of the windowed
// app whose row to open. The pointer is the test's: the client writes where to press ("ROW x y",
// "BACK x y", in screen coordinates), waits for what the press should bring, and writes what the
// screens show, line by line, for the test to compare with what it set up.
#include "RunningApp.h"
#include "ClientSteps.h"
#include "App/MainWindowController.h"
#include "Stores/Router.h"
#include "Design/CentredText.h"
#include "Design/Motion.h"
#include "Platform/Apps.h"
#include "Platform/Defaults.h"
#include "Views/Live/AppRow.h"
#include "Views/Live/AppsSection.h"
#include "Views/Detail/AppDetailView.h"
#include "Design/BackPill.h"
#include "Views/Detail/DetailBody.h"
#include "Views/Detail/DetailHero.h"
#include "Views/Detail/DetailStage.h"
#include "Views/Detail/DetailView.h"
#include "Views/Detail/FiguresCard.h"
#include "Views/Live/LiveView.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTextStream>

namespace {

AppRow* rowOf(QWidget* window, int32_t pid)
{
    LiveView* live = shown<LiveView>(*window);
    // The list comes with the first samples.
    if (!live || !live->appsSection())
        return nullptr;
    for (AppRow* row : live->appsSection()->appRows())
        if (row->isVisible() && row->app().id == pid)
            return row;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    SystemPlatform::chooseWindowSystem();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sorvel"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    const QString shots = args.at(1);
    const int32_t probe = args.at(2).toInt();
    QTextStream out(stdout);
    Motion::setEnabled(false);

    RunningApp running;
    AppDelegate& delegate = *running.delegate;
    delegate.launch();
    if (!delegate.mainWindow())
        return 3;
    QWidget* window = delegate.mainWindow()->window();
    const auto grab = [&](const QString& name) {
        waitFor([] { return false; }, 300);
        window->screen()->grabWindow(window->winId()).save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
    };

    // The live list samples at its own pace while it is on show.
    delegate.router().setScreen(Screen::live);
    if (!waitFor([&] { return rowOf(window, probe) != nullptr; }, 30000)) {
        out << "NO ROW" << Qt::endl;
        return 4;
    }
    AppRow* row = rowOf(window, probe);
    for (QWidget* up = row->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(row, 0, 40);
    waitPlaced(*window);
    row = rowOf(window, probe);
    if (!row)
        return 5;
    out << "LISTED " << row->app().name << Qt::endl;
    // Off the row's trailing button, on its name.
    const QPoint press = row->mapToGlobal(QPoint(row->width() / 3, row->height() / 2));
    out << "ROW " << press.x() << ' ' << press.y() << Qt::endl;

    const auto page = [&]() -> AppDetailView* { return shown<AppDetailView>(*window); };
    if (!waitFor([&] { return page() && page()->shown() == AppDetailView::Shown::app && page()->view(); }, 30000)) {
        out << "NO DETAIL" << Qt::endl;
        return 6;
    }
    waitFor([] { return false; }, 500);
    DetailBody* body = page()->view()->body();
    out << "NAME " << body->hero()->headline()->plainText() << Qt::endl;
    out << "STATE " << (body->hero()->stage()->chips().state ? body->hero()->stage()->chips().state->text : QString())
        << Qt::endl;
    for (const auto& [label, value] : body->figuresCard()->rows())
        out << "FIGURE " << label << " = " << value << Qt::endl;
    grab(QStringLiteral("end-to-end-detail"));

    BackPill* back = body->hero()->backPill();
    out << "BACKTEXT " << back->text() << Qt::endl;
    // Inside the pill's round leading end.
    const QPoint backPress = back->mapToGlobal(QPoint(back->height() / 2, back->height() / 2));
    out << "BACK " << backPress.x() << ' ' << backPress.y() << Qt::endl;
    if (!waitFor([&] { return delegate.router().screen() == Screen::live && shown<LiveView>(*window); }, 30000)) {
        out << "STILL ON DETAIL" << Qt::endl;
        return 7;
    }
    out << "LIVE" << Qt::endl;
    grab(QStringLiteral("end-to-end-back-to-live"));
    return 0;
}
