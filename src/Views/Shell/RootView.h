#pragma once

#include "Stores/DetailTarget.h"
#include "Stores/Modal.h"
#include "Stores/Screen.h"
#include "Views/Shell/ToastView.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class Clock;
class InboxStore;
class PageHost;
class Router;
class StuckAppCenter;
class Sidebar;
class ToastCenter;
class ToastView;
struct MachineInfo;

// The whole content of the main window: the sidebar beside the page of the router's screen, and over
// them the toast, then the modal dialog, then the stuck-app dialog. A page lives only while its
// identity stays the same; a new identity builds it afresh. The pages and dialogs plug in through the
// tables the window is built with, each factory holding what its page reads: a screen or a dialog
// without an entry has no page, and its sidebar row is drawn disabled.
class RootView final : public QWidget {
    Q_OBJECT

public:
    // Builds the page or the dialog afresh; none where this window has no store for it.
    using Factory = std::function<QWidget*()>;
    using Pages = std::map<Screen, Factory>;
    using Dialogs = std::map<Modal, Factory>;

    static constexpr double dimOpacity = 0.34;

    // What the host reads itself: the router it follows, the toasts it shows, the clock of the
    // stuck-app dialog; and what it hands its sidebar.
    struct Needs {
        Router& router;
        ToastCenter& toasts;
        const Clock& clock;
        InboxStore& inbox;
        const MachineInfo& mac;
    };

    RootView(const Needs& stores, Pages pages, Dialogs dialogs, QWidget* parent = nullptr);

    // The identity of the page on show: the screen's case name, or "detail:" and the item's key.
    [[nodiscard]] static QString pageID(Screen screen, const std::optional<DetailTarget>& detail);
    [[nodiscard]] static QString caseName(Screen screen);

    [[nodiscard]] bool hasPage(Screen screen) const { return m_pages.count(screen) > 0; }
    [[nodiscard]] bool hasDialog(Modal modal) const { return m_dialogs.count(modal) > 0; }

    [[nodiscard]] Sidebar* sidebar() const { return m_sidebar; }
    [[nodiscard]] QWidget* page() const;
    [[nodiscard]] const QString& currentPageID() const { return m_pageID; }
    // The toast on show; one that was replaced may still be sinking out.
    [[nodiscard]] ToastView* toastView() const { return m_toast; }
    // The dim layer of the open dialog, and the dialog on it; none without a dialog. The layer fades in
    // and, once its dialog is closed, fades out on its own.
    [[nodiscard]] QWidget* modalLayer() const { return m_modalLayer; }
    [[nodiscard]] QWidget* dialog() const { return m_dialog; }

    // Lets the page on show go, and builds the router's page afresh at restorePage(): a window kept
    // closed a while holds no page. A change of screen meanwhile builds its page as usual.
    void releasePage();
    void restorePage();

    // The centre whose stuck app is shown over everything, dialogs included; none shows nothing.
    void setStuckCenter(StuckAppCenter* center);
    // The dim layer of the stuck-app dialog, and that dialog; none while no app is stuck.
    [[nodiscard]] QWidget* stuckLayer() const { return m_stuckLayer; }
    [[nodiscard]] QWidget* stuckDialog() const { return m_stuckDialog; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void placeOverlays();

private:
    void showPage();
    void showToast();
    void showModal();
    void showStuck();

    Needs m_stores;
    Pages m_pages;
    Dialogs m_dialogs;
    Sidebar* m_sidebar;
    QWidget* m_column;
    PageHost* m_host;
    QString m_pageID;
    QPointer<ToastView> m_toast;
    QPointer<QWidget> m_modalLayer;
    QPointer<QWidget> m_dialog;
    QPointer<StuckAppCenter> m_stuckCenter;
    QPointer<QWidget> m_stuckLayer;
    QPointer<QWidget> m_stuckDialog;
    QUuid m_stuckID;
};
