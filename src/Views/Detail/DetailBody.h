#pragma once

#include "Stores/Screen.h"
#include "Views/Detail/DetailContent.h"
#include "Views/Detail/DetailLayout.h"

#include <QWidget>

class BottomRow;
class ColumnsCard;
class CurveCard;
class CurveSwitch;
class DetailHero;
class FiguresCard;
class OtherSolutionsCard;
class PillButton;
class Preferences;
class QLabel;
class QVBoxLayout;
class Router;

// The column of one solutions screen, built from a DetailContent: the hero, the options card with
// its link, the numbered advice, and the curve beside the figures. A new content changes what is
// on show in place; only parts whose shape changes are built again, so focus and hover survive a
// new sample. The curve's switch writes its preference the moment it is flipped.
class DetailBody final : public QWidget {
    Q_OBJECT

public:
    // With `entrance`, the hero, the options and the bottom row rise into place once shown.
    DetailBody(Router& router, Preferences& preferences, const DetailContent& content, Screen origin,
               DetailLayout layout, bool entrance, QWidget* parent = nullptr);

    void set(const DetailContent& content, Screen origin, DetailLayout layout);
    [[nodiscard]] const DetailContent& content() const { return m_content; }

    [[nodiscard]] DetailHero* hero() const { return m_hero; }
    [[nodiscard]] OtherSolutionsCard* optionsCard() const { return m_options; }
    [[nodiscard]] PillButton* link() const { return m_link; }
    [[nodiscard]] QWidget* notice() const { return m_notice; }
    [[nodiscard]] ColumnsCard* adviceCard() const { return m_advice; }
    [[nodiscard]] CurveCard* curveCard() const { return m_curve; }
    [[nodiscard]] CurveSwitch* curveSwitch() const { return m_switch; }
    [[nodiscard]] FiguresCard* figuresCard() const { return m_figures; }
    [[nodiscard]] BottomRow* bottomRow() const { return m_bottom; }

Q_SIGNALS:
    void actionRequested(DetailAction action);

private:
    void showOptions();
    void showAdvice();
    void showBottom();
    [[nodiscard]] bool preference(CurveContent::Preference which) const;

    Router& m_router;
    Preferences& m_preferences;
    DetailContent m_content;
    Screen m_origin;
    DetailLayout m_layout;
    QVBoxLayout* m_column;
    DetailHero* m_hero;
    QWidget* m_notice = nullptr;
    QLabel* m_noticeText = nullptr;
    QWidget* m_optionsSection;
    OtherSolutionsCard* m_options = nullptr;
    PillButton* m_link = nullptr;
    QWidget* m_adviceSection;
    ColumnsCard* m_advice = nullptr;
    std::vector<DetailContent::Advice> m_adviceShown;
    bool m_adviceWide = false;
    BottomRow* m_bottom = nullptr;
    CurveCard* m_curve = nullptr;
    CurveSwitch* m_switch = nullptr;
    FiguresCard* m_figures = nullptr;
};
