#pragma once

#include "Design/StyledText.h"
#include "System/DiskReport.h"

#include <QWidget>

#include <optional>

class Clock;
class CentredText;
class DiskStage;
class DiskStore;
class HeaderPill;
class PillButton;
class QLabel;
class Router;

// The top of the disk screen once a report exists: the volume's pill, the orb stage, a headline and
// a sentence by what there is to free, and the actions (clean, rescan, look at the files, go home).
// Keeps nothing: it follows the store and the report it is given.
class DiskHero final : public QWidget {
    Q_OBJECT

public:
    enum class Mode { cleaned, toClean, nothingToClean };
    static constexpr int64_t worthCleaning = 50'000'000;
    static constexpr int buttonWidth = 278;

    DiskHero(DiskStore& store, Router& router, const Clock& clock, QWidget* parent = nullptr);

    void setReport(const DiskReport& report);

    [[nodiscard]] Mode mode() const;
    [[nodiscard]] HeaderPill* volumePill() const { return m_pill; }
    [[nodiscard]] DiskStage* stage() const { return m_stage; }
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString subtitleText() const;
    [[nodiscard]] PillButton* cleanButton() const { return m_clean; }
    [[nodiscard]] PillButton* rescanButton() const { return m_rescan; }
    [[nodiscard]] PillButton* homeButton() const { return m_home; }
    [[nodiscard]] PillButton* filesButton() const { return m_files; }
    [[nodiscard]] QWidget* filesLink() const { return m_link; }
    [[nodiscard]] QString lastCheckText() const;
    [[nodiscard]] QString reassuranceText() const;

    // The pure rules of the hero.
    [[nodiscard]] static Mode mode(const DiskReport& report, std::optional<int64_t> lastFreed);
    [[nodiscard]] static StyledText title(Mode mode, const DiskReport& report);
    [[nodiscard]] static QString subtitle(Mode mode, const DiskReport& report, std::optional<int64_t> lastFreed);
    [[nodiscard]] static std::optional<CleanCategory> filesCategory(const DiskReport& report, const DiskStore& store);
    [[nodiscard]] static QString time(const QDateTime& date, const QDateTime& now);
    [[nodiscard]] static QString volumeText(const DiskReport& report);

    void open(const CleanCategory& category);
    void clean();

private:
    // The three sets of actions under the texts; the mode shows one of them.
    QWidget* nothingToCleanRow();
    QWidget* cleanedColumn();
    QWidget* cleanColumn();

    void refresh();

    DiskStore& m_store;
    Router& m_router;
    const Clock& m_clock;
    DiskReport m_report;
    HeaderPill* m_pill;
    DiskStage* m_stage;
    CentredText* m_title;
    CentredText* m_subtitle;
    QWidget* m_nothingRow;
    QLabel* m_lastCheck;
    PillButton* m_rescan;
    QWidget* m_cleanedColumn;
    PillButton* m_home;
    PillButton* m_files;
    QWidget* m_cleanColumn;
    PillButton* m_clean;
    QLabel* m_reassurance;
    QWidget* m_link;
};
