#pragma once

#include "Design/GlassPanel.h"
#include "Views/Detail/DetailLayout.h"
#include "Views/Detail/DetailOption.h"

#include <vector>

class ClampedText;
class IconCircle;
class PillButton;
class QVBoxLayout;

// The further actions of a solutions screen on one glass card: two per row on a wide screen, one on
// a narrow one, split by thin dividers. A lone option of a wide screen keeps half the card. Options
// that keep their actions and the screen its width change their cells in place.
class OtherSolutionsCard final : public GlassPanel {
    Q_OBJECT

public:
    OtherSolutionsCard(const std::vector<DetailOption>& options, DetailLayout layout, QWidget* parent = nullptr);

    // The options cut into rows.
    [[nodiscard]] static std::vector<std::vector<DetailOption>> rows(const std::vector<DetailOption>& options,
                                                                      DetailLayout layout);

    void set(const std::vector<DetailOption>& options, DetailLayout layout);
    [[nodiscard]] const std::vector<DetailOption>& options() const { return m_options; }
    // The button of each option, in order.
    [[nodiscard]] const std::vector<PillButton*>& buttons() const { return m_buttons; }

Q_SIGNALS:
    void actionRequested(DetailAction action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void fill();

    std::vector<DetailOption> m_options;
    DetailLayout m_layout;
    QVBoxLayout* m_column;
    std::vector<QWidget*> m_parts;
    std::vector<PillButton*> m_buttons;
    std::vector<ClampedText*> m_titles;
    std::vector<ClampedText*> m_subtitles;
    std::vector<IconCircle*> m_icons;
};
