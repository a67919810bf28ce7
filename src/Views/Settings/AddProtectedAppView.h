#pragma once

#include "System/InstalledApps.h"

#include <QSet>
#include <QWidget>

#include <vector>

class PillButton;
class Preferences;
class QLabel;
class QListView;
class QStackedWidget;
class Router;
class SearchField;
class ToastCenter;

// The dialog in which the user ticks installed apps to protect. It lists, on a worker, the apps not
// protected yet, lets the user search them by name and tick any number, and on "Ajouter" protects the
// ticked ones (hidden by the search or not), closes and says so in a toast. "Annuler", Escape and a
// click beside the dialog close it and store nothing. Each opening starts afresh.
class AddProtectedAppView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int dialogWidth = 460;
    static constexpr int listHeight = 260;
    static constexpr int rowHeight = 52;
    static constexpr int rowSpacing = 4;
    static constexpr double radius = 32;
    static constexpr double toastSeconds = 3;

    struct Needs {
        Preferences& preferences;
        Router& router;      // closing is clearing the router's dialog
        ToastCenter& toasts; // says what was added
        InstalledApps* installedApps = nullptr; // none lists nothing
    };

    explicit AddProtectedAppView(const Needs& stores, QWidget* parent = nullptr);

    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    [[nodiscard]] const std::vector<InstalledApps::Entry>& apps() const { return m_apps; }
    [[nodiscard]] const QSet<QString>& selection() const { return m_selection; }
    [[nodiscard]] std::vector<int> shown() const;

    [[nodiscard]] SearchField* searchField() const { return m_search; }
    [[nodiscard]] QListView* list() const { return m_list; }
    [[nodiscard]] QLabel* placeholder() const { return m_placeholder; }
    [[nodiscard]] PillButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] PillButton* addButton() const { return m_add; }
    // Where the row of the shown app at `position` is, in the list's viewport.
    [[nodiscard]] QRect rowRect(int position) const;
    // How many icons the rows asked for.
    [[nodiscard]] int iconsRead() const;

    // Ticks or unticks an app by its identifier.
    void toggle(const QString& bundleID);
    void add();
    void cancel();

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void take(std::vector<InstalledApps::Entry> installed);
    void refilter();
    void refreshButton();
    [[nodiscard]] bool handleKey(int key);

    Needs m_stores;
    std::vector<InstalledApps::Entry> m_apps;
    QSet<QString> m_selection;
    bool m_loaded = false;
    SearchField* m_search;
    QStackedWidget* m_stack;
    QListView* m_list;
    QLabel* m_placeholder;
    PillButton* m_cancel;
    PillButton* m_add;
    class Model;
    Model* m_model;
};
