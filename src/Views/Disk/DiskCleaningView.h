#pragma once

#include "Stores/DiskStore.h"
#include "Design/StyledText.h"
#include "Views/Lighten/LightenStatusPill.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class CentredText;
class DiskStage;
class PillButton;
class QLabel;
class QVBoxLayout;
class Router;
class StepLine;

// Follows the store's cleaning run: a status pill, the orb with the share done and what was freed,
// a title and sentence by the run's state, the stop button or the two ways out, and one line per
// category with its own state. Without a run, a short notice leads back to the disk screen. Keeps
// nothing of its own: everything follows the store and the run.
class DiskCleaningView final : public QWidget {
    Q_OBJECT

public:
    struct Texts {
        LightenStatusPill::State pill;
        QString pillText;
        StyledText title;
        QString subtitle;
    };

    DiskCleaningView(DiskStore& store, Router& router, QWidget* parent = nullptr);

    [[nodiscard]] bool showsNotice() const { return m_run.isNull(); }
    [[nodiscard]] PillButton* noticeButton() const { return m_noticeButton; }
    [[nodiscard]] PillButton* stopButton() const { return m_stop; }
    [[nodiscard]] PillButton* closeButton() const { return m_close; }
    [[nodiscard]] PillButton* historyButton() const { return m_historyButton; }
    [[nodiscard]] LightenStatusPill* pill() const { return m_pill; }
    [[nodiscard]] DiskStage* stage() const { return m_stage; }
    [[nodiscard]] CentredText* title() const { return m_title; }
    [[nodiscard]] CentredText* subtitle() const { return m_subtitle; }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QList<StepLine*> lines() const { return m_lines; }

    // The pure rules of the screen.
    [[nodiscard]] static Texts texts(bool finished, bool stopped, std::optional<int64_t> available);
    [[nodiscard]] static QString percentText(double progress);
    [[nodiscard]] static int handledCount(const std::vector<CleaningRun::Step>& steps);

private:
    void rebuild();
    // The page's parts: the notice without a run; with one, the hero and its stop button, the buttons
    // of the end, and the steps.
    void addNotice(QVBoxLayout* column);
    void addHero(QVBoxLayout* column);
    void addEndButtons(QVBoxLayout* column);
    void addSteps(QVBoxLayout* column);
    void refresh();
    [[nodiscard]] std::optional<int64_t> available() const;

    DiskStore& m_store;
    Router& m_router;
    QPointer<CleaningRun> m_run;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    PillButton* m_noticeButton = nullptr;
    PillButton* m_stop = nullptr;
    PillButton* m_close = nullptr;
    PillButton* m_historyButton = nullptr;
    QWidget* m_endButtons = nullptr;
    LightenStatusPill* m_pill = nullptr;
    DiskStage* m_stage = nullptr;
    CentredText* m_title = nullptr;
    CentredText* m_subtitle = nullptr;
    QLabel* m_count = nullptr;
    QList<StepLine*> m_lines;
};
