#pragma once

#include "Stores/Screen.h"
#include "Views/Detail/DetailContent.h"
#include "Views/Detail/DetailLayout.h"

#include <QWidget>

class BackPill;
class CentredText;
class DetailStage;
class PillButton;
class Router;

// The top of every solutions screen: the stage, the two-font headline, the explanation and, when
// there is one, the recommended action's button with its note, then whatever the screen puts below.
// The back pill lies over its top-leading corner. Everything changes in place.
class DetailHero final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal headlineSize = 46;
    static constexpr qreal primaryLabelWidth = 298;

    DetailHero(Router& router, Screen origin, QWidget* below = nullptr, QWidget* parent = nullptr);

    void set(const DetailContent& content, Screen origin, DetailLayout layout);

    [[nodiscard]] BackPill* backPill() const { return m_back; }
    [[nodiscard]] DetailStage* stage() const { return m_stage; }
    [[nodiscard]] CentredText* headline() const { return m_headline; }
    [[nodiscard]] CentredText* explanation() const { return m_explanation; }
    // Hidden without a primary action.
    [[nodiscard]] PillButton* primaryButton() const { return m_primary; }
    [[nodiscard]] CentredText* note() const { return m_note; }

Q_SIGNALS:
    void actionRequested(DetailAction action);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Screen m_origin;
    BackPill* m_back;
    DetailStage* m_stage;
    CentredText* m_headline;
    CentredText* m_explanation;
    PillButton* m_primary;
    QWidget* m_primaryRow;
    CentredText* m_note;
    QWidget* m_noteRow;
    std::optional<PrimaryAction> m_action;
};
