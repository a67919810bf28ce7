// The real app on a real display, every surface it shows looked at in the X server's own pixels:
// the tray panel with a long two-line notice and after the switch to the machine's state, a
// tooltip, the main window's pages, the onboarding opened again from the help tab and the save
// dialog of the diagnostic. Argument: the folder for the pictures. It writes the lines of
// SurfaceReport, and its own:
//   PANEL <content> <height> <fourth rows> <fits>     the panel's height and whether it holds its card
//   COMPOSITOR yes|no                                  the panel's look was chosen for a compositor
//   DONE
#include "RunningApp.h"
#include "ClientSteps.h"
#include "ScreenPictures.h"
#include "SurfaceReport.h"
#include "Stores/InboxStore.h"
#include "Stores/Router.h"
#include "App/MainWindowController.h"
#include "App/MenuBarController.h"
#include "App/OnboardingWindowController.h"
#include "Design/Motion.h"
#include "Platform/Defaults.h"
#include "Views/Shell/DeviceCard.h"
#include "Views/MenuBar/MenuBarPanel.h"
#include "Views/MenuBar/MenuBarPanelView.h"
#include "Views/MenuBar/PanelLink.h"
#include "Views/MenuBar/PanelTile.h"
#include "Views/Shell/RootView.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTextStream>
#include <QToolTip>

namespace {

void reportPanel(SurfaceReport& report, MenuBarPanel& panel, const QString& content)
{
    QTextStream& out = report.out();
    MenuBarPanelView* view = panel.view();
    int rows = 0;
    for (PanelTile* tile : view->findChildren<PanelTile*>())
        rows += tile->isVisible() ? 1 : 0;
    // The card fills the panel but for its margin, and every part of it lies inside the card.
    bool fits = panel.height() == view->height() + 2 * panel.contentMargin();
    for (QWidget* child : view->findChildren<QWidget*>())
        fits = fits && (!child->isVisible() || view->rect().contains(QRect(child->mapTo(view, QPoint()), child->size())));
    out << "PANEL " << content << ' ' << panel.height() << ' ' << rows << ' ' << (fits ? "fits" : "cut") << Qt::endl;
    const QImage picture = ScreenPictures::ofWindow(panel);
    // The card without its rounded corners: those are cut by the mask or left to the compositor.
    const QRect card = ScreenPictures::inWindow(*view).adjusted(10, 26, -10, -26);
    report.check(QStringLiteral("panel-") + content, picture, card);
    report.checkTexts(QStringLiteral("panel-") + content, panel, view->geometry());
}

} // namespace

int main(int argc, char** argv)
{
    SystemPlatform::chooseWindowSystem();
    QApplication app(argc, argv);
    const QStringList args = clientArguments(1);
    if (args.isEmpty())
        return 2;
    const QString shots = args.at(1);
    QDir().mkpath(shots);
    SurfaceReport report(shots);
    QTextStream& out = report.out();
    Motion::setEnabled(false);

    RunningApp running;
    AppDelegate& delegate = *running.delegate;
    delegate.launch();
    if (!delegate.mainWindow())
        return 3;
    QWidget* window = delegate.mainWindow()->window();
    waitPlaced(*window);
    if (!waitFor([&] { return delegate.monitor().snapshot().has_value(); }, 30000))
        return 4;
    if (!delegate.menuBar()) // the tray comes with the first frame, before the first sample
        return 3;

    // The tray panel with a notice whose title and body each need two lines.
    delegate.inbox().add(InboxItem::Kind::startup, QStringLiteral("Démarrage plus lent que nécessaire"),
                         QStringLiteral("2 apps s'ouvrent au démarrage sans que vous en ayez besoin : les "
                                        "retirer rend l'ouverture de session plus rapide."),
                         0);
    MenuBarController& menuBar = *delegate.menuBar();
    settle();
    menuBar.showPanel(QPoint(window->screen()->geometry().right() - 40, 30));
    if (!waitFor([&] { return menuBar.isPanelOpen(); }))
        return 5;
    MenuBarPanel& panel = *menuBar.panel();
    out << "COMPOSITOR " << (panel.isTranslucent() ? "yes" : "no") << Qt::endl;
    settle();
    reportPanel(report, panel, QStringLiteral("notices"));

    PanelLink* status = shown<PanelLink>(panel, [](const PanelLink* link) {
        return link->text().startsWith(QStringLiteral("État d"));
    });
    if (!status)
        return 6;
    status->click();
    settle();
    reportPanel(report, panel, QStringLiteral("after-link"));
    menuBar.closePanel();
    settle(300);
    menuBar.showPanel(QPoint(window->screen()->geometry().right() - 40, 30));
    settle();
    reportPanel(report, panel, QStringLiteral("reopened"));
    menuBar.closePanel();

    // A tooltip of the window.
    delegate.router().setScreen(Screen::home);
    settle(300);
    DeviceCard* device = shown<DeviceCard>(*window);
    if (!device)
        return 7;
    // Looked at as soon as its pixels are there: a tooltip goes by itself, and is then deleted.
    QImage tipPicture;
    QRect tipRect;
    // The pointer rests on the card, as when the user hovers it: a tooltip hides when it leaves.
    QCursor::setPos(device->mapToGlobal(device->rect().center()));
    settle(300);
    waitFor([&] {
        QToolTip::showText(device->mapToGlobal(device->rect().center()), QStringLiteral("Ordinateur de test"), device);
        QPointer<QWidget> tip = shownTopLevel([](QWidget* w) { return w->windowType() == Qt::ToolTip; });
        if (!tip)
            return false;
        waitFor([] { return false; }, 150);
        if (!tip || !tip->isVisible())
            return false;
        tipPicture = ScreenPictures::onScreen(*tip);
        tipRect = tip->rect();
        return !tipPicture.isNull() && ScreenPictures::contentFault(tipPicture, tipRect).isEmpty();
    }, 8000);
    report.check(QStringLiteral("tooltip"), tipPicture, tipRect);
    QToolTip::hideText();

    // The pages, each on the window as the server shows it.
    const std::pair<Screen, const char*> pages[] = {
        {Screen::home, "home"},       {Screen::live, "live"},       {Screen::disk, "disk"},
        {Screen::startup, "startup"}, {Screen::history, "history"}, {Screen::battery, "battery"},
        {Screen::health, "health"},   {Screen::uninstall, "uninstall"},
    };
    auto* root = shown<RootView>(*window);
    if (!root)
        return 9;
    for (const auto& [screen, name] : pages) {
        delegate.router().setScreen(screen);
        settle(900);
        if (!root->page())
            continue;
        const QString page = QStringLiteral("page-") + QLatin1String(name);
        report.check(page, ScreenPictures::ofWindow(*window), ScreenPictures::inWindow(*root->page()));
        report.checkTexts(page, *root->page(), QRect());
        report.checkShadows(page, *root->page());
    }
    const std::pair<SettingsTab, const char*> tabs[] = {
        {SettingsTab::general, "general"}, {SettingsTab::privacy, "privacy"},
        {SettingsTab::about, "about"},     {SettingsTab::help, "help"},
    };
    delegate.router().setScreen(Screen::settings);
    for (const auto& [tab, name] : tabs) {
        delegate.router().setSettingsTab(tab);
        settle(900);
        const QString page = QStringLiteral("settings-") + QLatin1String(name);
        report.check(page, ScreenPictures::ofWindow(*window), ScreenPictures::inWindow(*root->page()));
        report.checkShadows(page, *root->page());
    }

    // The onboarding opened again from the help tab.
    QAbstractButton* again = buttonNamed(*window, QStringLiteral("Revoir la présentation"));
    if (!again)
        return 10;
    again->click();
    if (!waitFor([&] { return delegate.onboarding() && delegate.onboarding()->window()->isVisible(); }))
        return 11;
    QWidget* onboarding = delegate.onboarding()->window();
    settle(1200);
    report.check(QStringLiteral("onboarding-again"), ScreenPictures::ofWindow(*onboarding), onboarding->rect());
    delegate.onboarding()->close();
    settle(300);

    // The save dialog of the diagnostic.
    QAbstractButton* diagnostic = buttonNamed(*window, QStringLiteral("Créer le diagnostic"));
    if (!diagnostic)
        return 12;
    diagnostic->click();
    QWidget* dialog = nullptr;
    waitFor([&] {
        dialog = shownTopLevel([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; });
        return dialog != nullptr;
    });
    if (!dialog)
        return 13;
    settle(1200);
    report.check(QStringLiteral("save-dialog"), ScreenPictures::ofWindow(*dialog), dialog->rect());
    static_cast<QFileDialog*>(dialog)->reject();
    settle(300);
    out << "DONE" << Qt::endl;
    return 0;
}
