#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenuBar;
class QWidget;
class Updater;

// The app's main menu, "Sorvel", "Édition" and "Fenêtre". The bar shows only where the desktop has a
// global menu; its window commands also sit on every window of the app so that their shortcuts work
// everywhere. The editing commands act on the focused field and have no window shortcut, so they
// never take Ctrl+C from it.
class AppMenu final : public QObject {
    Q_OBJECT

public:
    struct Commands {
        std::function<void()> showSettings; // empty while the settings have no page
        std::function<void()> showMainWindow;
        std::function<void()> quit;
    };

    AppMenu(Commands commands, Updater& updater, QObject* parent = nullptr);
    ~AppMenu() override;

    [[nodiscard]] QMenuBar* menuBar() const { return m_bar.get(); }
    // The item with that text, for the tests and the windows.
    [[nodiscard]] QAction* action(const QString& text) const;

    // Gives the window the commands' shortcuts.
    void attach(QWidget* window) const;

private:
    std::unique_ptr<QMenuBar> m_bar;
    QList<QAction*> m_windowActions;
};
