#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class CardRow;
class DiagnosticReport;
class PillButton;
class QLabel;
class QVBoxLayout;
class SearchField;

// The help tab: the frequent questions, searchable, one unfolded at a time; a card that saves the
// diagnostic report where the user chooses; and a card that shows the first-run presentation again.
// Its state (search, unfolded question, saved report) lives as long as the tab.
class HelpTab final : public QWidget {
    Q_OBJECT

public:
    struct Needs {
        DiagnosticReport* diagnostic = nullptr;    // none leaves the save button off
        std::function<void()> showOnboarding = {}; // empty leaves the presentation button off
    };

    explicit HelpTab(const Needs& stores, QWidget* parent = nullptr);

    [[nodiscard]] std::optional<int> open() const { return m_open; }
    [[nodiscard]] bool diagnosticSaved() const { return m_diagnosticSaved; }
    [[nodiscard]] SearchField* searchField() const { return m_search; }
    [[nodiscard]] QLabel* noAnswer() const { return m_noAnswer; }
    // The question rows on show, in order; each a button whose property "index" is its place in the list.
    [[nodiscard]] QList<QWidget*> rows() const;
    [[nodiscard]] QList<QWidget*> separators() const;
    [[nodiscard]] PillButton* diagnosticButton() const { return m_diagnostic; }
    [[nodiscard]] PillButton* presentationButton() const { return m_presentation; }
    [[nodiscard]] CardRow* actions() const { return m_actions; }

    // Saves the report: asks where, writes, and shows the file.
    void saveDiagnostic();

    [[nodiscard]] static QString diagnosticLabel(bool saved);

Q_SIGNALS:
    // A save ended, written or not.
    void diagnosticFinished(bool written);

private:
    void rebuild();
    void toggle(int index);
    void refreshDiagnostic();

    Needs m_stores;
    std::optional<int> m_open = 0;
    bool m_diagnosticSaved = false;
    SearchField* m_search;
    QLabel* m_noAnswer;
    QVBoxLayout* m_list;
    PillButton* m_diagnostic;
    PillButton* m_presentation;
    CardRow* m_actions;
};
