#pragma once

#include "Stores/StartupEntry.h"

#include <QWidget>

#include <map>
#include <vector>

class AdaptiveGrid;
class Card;
class IconCircle;
class LoginItemsAccessCard;
class PillButton;
class QLabel;
class QLayout;
class QVBoxLayout;
class StartupCard;
class StartupStore;
class StatusChip;

// The startup screen: how many things open at login and how heavy that is, the one-click switch-off
// of the suggested ones, and a card per entry with its switch. It only reads the store and asks it;
// every value shown is taken from the store each time it changes, cards updated in place.
class StartupView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int gridColumn = 220;
    static constexpr int gridSpacing = 16;

    [[nodiscard]] static int enabledCount(const std::vector<StartupEntry>& entries);
    [[nodiscard]] static std::vector<StartupEntry> suggestions(const std::vector<StartupEntry>& entries);
    // 1, 2 or 3 from the impacts of the entries switched on.
    [[nodiscard]] static int impactLevel(const std::vector<StartupEntry>& entries);
    [[nodiscard]] static QString countText(int enabledCount);
    [[nodiscard]] static QString levelText(int level);
    [[nodiscard]] static QString appliedLine(int appliedCount);

    explicit StartupView(StartupStore& store, QWidget* parent = nullptr);

    [[nodiscard]] QLabel* countLabel() const { return m_count; }
    [[nodiscard]] QWidget* gauge() const { return m_gauge; }
    [[nodiscard]] StatusChip* levelChip() const { return m_level; }
    [[nodiscard]] IconCircle* powerCircle() const { return m_power; }
    [[nodiscard]] PillButton* suggestionsButton() const { return m_apply; }
    // The pill shown instead of the button when there is nothing left to suggest.
    [[nodiscard]] QWidget* appliedPill() const { return m_applied; }
    [[nodiscard]] QLabel* appliedLabel() const { return m_appliedLine; }
    [[nodiscard]] LoginItemsAccessCard* accessCard() const { return m_access; }
    [[nodiscard]] Card* optimizedCard() const { return m_optimized; }
    [[nodiscard]] QWidget* medallion() const { return m_medallion; }
    [[nodiscard]] Card* emptyCard() const { return m_empty; }
    [[nodiscard]] QLabel* emptyLabel() const { return m_emptyText; }
    [[nodiscard]] AdaptiveGrid* grid() const { return m_grid; }
    // The cards on show, in the store's order.
    [[nodiscard]] std::vector<StartupCard*> cards() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The builders of the screen, top to bottom, and the wiring to the store.
    void addTitles(QVBoxLayout* column);
    void addSummary(QVBoxLayout* column);
    QLayout* suggestionControls();
    void addOptimizedCard(QVBoxLayout* column);
    void addEntries(QVBoxLayout* column);
    void addFooter(QVBoxLayout* column);
    void followStore();

    void refresh();
    void refreshCards();

    StartupStore& m_store;
    QLabel* m_count;
    QWidget* m_gauge;
    StatusChip* m_level;
    IconCircle* m_power;
    PillButton* m_apply;
    QWidget* m_applied;
    QLabel* m_appliedLine;
    LoginItemsAccessCard* m_access;
    Card* m_optimized;
    QWidget* m_medallion;
    Card* m_empty;
    QLabel* m_emptyText;
    QWidget* m_gridHost;
    AdaptiveGrid* m_grid;
    std::vector<QString> m_order;
    std::map<QString, StartupCard*> m_cards;
};
