/*
 * Builds the bar's three menus in one pass and keeps a list of the actions that windows share. A
 * local helper in the constructor turns a text, a shortcut and a callback into an action. Some
 * callbacks come from the app, the others act directly on the updater, the active window or the
 * focused field. attach() then puts the shared actions on a window.
 */
#include "App/AppMenu.h"

#include "Stores/Updater.h"
#include "Platform/UpdateFramework.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QWidget>

namespace {

// The type must be exactly Qt::Window, so dialogs, popups and tooltips are left alone.
void minimiseEveryWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Window)
            window->showMinimized();
    }
}

// An editing command goes to the focused field, when it has the command.
void toFocus(const char* command)
{
    if (QWidget* focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, command);
}

} // namespace

AppMenu::AppMenu(Commands commands, Updater& updater, QObject* parent)
    : QObject(parent)
    , m_bar(std::make_unique<QMenuBar>())
{
    // An empty `run` gives a disabled item that keeps its place in the menu. `onWindows` puts the
    // action in the list attach() hands out.
    auto add = [this](QMenu* menu, const QString& text, const QKeySequence& keys, std::function<void()> run,
                      bool onWindows) {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        if (run)
            connect(action, &QAction::triggered, this, std::move(run));
        else
            action->setEnabled(false);
        if (onWindows)
            m_windowActions.append(action);
        return action;
    };

    QMenu* app = m_bar->addMenu(QStringLiteral("Sorvel"));
    add(app, QStringLiteral("À propos de Sorvel"), {}, [] {
        QMessageBox::about(nullptr, QStringLiteral("À propos de Sorvel"),
                           QStringLiteral("Sorvel ") + QCoreApplication::applicationVersion());
    }, false);
    std::function<void()> check;
    // Read once, here: without a controller at this point the item stays disabled. The updater is
    // captured by reference and must outlive the menu.
    if (updater.controller())
        check = [&updater] { updater.checkNow(); };
    add(app, QStringLiteral("Rechercher les mises à jour…"), {}, check, false);
    app->addSeparator();
    add(app, QStringLiteral("Réglages…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), commands.showSettings, true);
    app->addSeparator();
    add(app, QStringLiteral("Masquer Sorvel"), QKeySequence(Qt::CTRL | Qt::Key_H), minimiseEveryWindow, true);
    // The desktop does not hide other apps or bring them all back for one of them.
    add(app, QStringLiteral("Masquer les autres"), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_H), {}, false);
    add(app, QStringLiteral("Tout afficher"), {}, {}, false);
    app->addSeparator();
    add(app, QStringLiteral("Quitter Sorvel"), QKeySequence(Qt::CTRL | Qt::Key_Q), commands.quit, true);

    QMenu* edit = m_bar->addMenu(QStringLiteral("Édition"));
    add(edit, QStringLiteral("Couper"), QKeySequence(Qt::CTRL | Qt::Key_X), [] { toFocus("cut"); }, false);
    add(edit, QStringLiteral("Copier"), QKeySequence(Qt::CTRL | Qt::Key_C), [] { toFocus("copy"); }, false);
    add(edit, QStringLiteral("Coller"), QKeySequence(Qt::CTRL | Qt::Key_V), [] { toFocus("paste"); }, false);
    add(edit, QStringLiteral("Tout sélectionner"), QKeySequence(Qt::CTRL | Qt::Key_A), [] { toFocus("selectAll"); },
        false);

    QMenu* window = m_bar->addMenu(QStringLiteral("Fenêtre"));
    add(window, QStringLiteral("Réduire"), QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        if (QWidget* active = QApplication::activeWindow())
            active->showMinimized();
    }, true);
    add(window, QStringLiteral("Fermer"), QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        if (QWidget* active = QApplication::activeWindow())
            active->close();
    }, true);
    window->addSeparator();
    add(window, QStringLiteral("Sorvel"), QKeySequence(Qt::CTRL | Qt::Key_0), commands.showMainWindow, true);
}

// Defined here because the header only declares QMenuBar, and deleting m_bar needs the full type.
AppMenu::~AppMenu() = default;

// Compares the whole text, accents and ellipsis included. The titles of the menus are not
// searched, so "Sorvel" finds the item that shows the main window.
QAction* AppMenu::action(const QString& text) const
{
    for (QMenu* menu : m_bar->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// The windows get the same action objects, not copies; the menus still own them.
void AppMenu::attach(QWidget* window) const
{
    window->addActions(m_windowActions);
}
