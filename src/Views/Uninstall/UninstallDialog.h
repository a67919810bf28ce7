#pragma once

#include "Platform/Timers.h"
#include "System/AppLeftovers.h"

#include <QWidget>

#include <memory>
#include <vector>

class AppIconView;
class CentredText;
class NacreLoader;
class PillButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Router;
class Uninstaller;

// The card in front of the removal of the app the store has selected: its icon and name, what goes
// to the Trash with a box per leftover, a warning with a quit button while the app runs, then the
// move to the Trash or the cancel. Draws nothing while no app is selected. Touches no file and
// speaks of no outcome: the store reports it.
class UninstallDialog final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 480;
    static constexpr int iconSize = 72;
    static constexpr int listMaximumHeight = 220;
    static constexpr double tickSeconds = 1;

    UninstallDialog(Uninstaller& uninstaller, Router& router, Timers& timers, QWidget* parent = nullptr);

    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] AppIconView* icon() const { return m_icon; }
    [[nodiscard]] NacreLoader* loader() const { return m_loader; }
    [[nodiscard]] QScrollArea* list() const { return m_scroll; }
    // The rows of the parts on show, the app's first; empty while the search runs.
    [[nodiscard]] std::vector<QWidget*> rows() const { return m_rows; }
    [[nodiscard]] QWidget* warning() const { return m_warning; }
    [[nodiscard]] QString warningText() const;
    [[nodiscard]] PillButton* quitButton() const { return m_quit; }
    [[nodiscard]] PillButton* primaryButton() const { return m_primary; }
    [[nodiscard]] PillButton* cancelButton() const { return m_cancel; }

    // From 1,000,000 bytes up the size as the disk figures show it, "< 1 Mo" below.
    [[nodiscard]] static QString sizeText(int64_t bytes);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The builders of the card, top to bottom, and the wiring to the store.
    void addHeader(QVBoxLayout* column);
    void addPartsArea(QVBoxLayout* column);
    void addWarning(QVBoxLayout* column);
    void addButtons(QVBoxLayout* column);
    void followStore();

    void refresh();
    void refreshParts();
    void refreshButtons();
    void checkRunning();
    void cancel();
    // The card follows its content: it takes its new height and stays centred in its host.
    void fitToContent();

    Uninstaller& m_uninstaller;
    Router& m_router;
    Timers& m_timers;
    std::unique_ptr<Timers::Pending> m_tick;
    bool m_running = false;
    QString m_shownFor; // the identity of the app the card was drawn for

    QWidget* m_card = nullptr;
    AppIconView* m_icon = nullptr;
    CentredText* m_title = nullptr;
    QWidget* m_partsArea = nullptr;
    NacreLoader* m_loader = nullptr;
    QWidget* m_loaderFrame = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    std::vector<QWidget*> m_rows;
    std::vector<AppLeftovers::Part> m_shownParts;
    QWidget* m_warning = nullptr;
    QLabel* m_warningText = nullptr;
    PillButton* m_quit = nullptr;
    PillButton* m_primary = nullptr;
    PillButton* m_cancel = nullptr;
};
