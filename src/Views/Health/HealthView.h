#pragma once

#include "Stores/HealthCheck.h"

#include <QScrollArea>

#include <map>
#include <vector>

class Clock;
class HealthCard;
class HealthHero;
class HealthStore;
class QLabel;
class Router;
class SectionTitle;

// The health screen: the hero, then once a pass has run the cards of the checks in one or two
// columns, most severe first, and a note that nothing is changed. Follows the store; shown on results
// older than half an hour, it asks for a new pass.
class HealthView final : public QScrollArea {
    Q_OBJECT

public:
    HealthView(HealthStore& store, Router& router, const Clock& clock, QWidget* parent = nullptr);
    ~HealthView() override;

    [[nodiscard]] HealthHero* hero() const { return m_hero; }
    [[nodiscard]] SectionTitle* detailTitle() const { return m_detail; }
    [[nodiscard]] QLabel* note() const { return m_note; }
    // The cards by column, top to bottom.
    [[nodiscard]] const std::vector<std::vector<HealthCard*>>& grid() const { return m_grid; }
    [[nodiscard]] HealthCard* card(HealthCheck::Kind kind) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showChecks();
    void showHero();
    void layOut();

    HealthStore& m_store;
    Router& m_router;
    const Clock& m_clock;
    QWidget* m_column;
    HealthHero* m_hero;
    SectionTitle* m_detail;
    QLabel* m_note;
    std::map<HealthCheck::Kind, HealthCard*> m_cards;
    std::vector<std::vector<HealthCard*>> m_grid;
};
