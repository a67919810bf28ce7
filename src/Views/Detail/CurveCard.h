#pragma once

#include "Design/GlassPanel.h"
#include "Views/Detail/CurveContent.h"

class SteadyLabel;
class QVBoxLayout;
class SectionTitle;

// The glass card of a subject's recent curve: its two-part title with the first and last figures at
// the far end, the 78 pt curve area (or a word while fewer than two points exist) and an optional
// footer widget under it. A new reading replaces the curve at once.
class CurveCard final : public GlassPanel {
    Q_OBJECT

public:
    static constexpr qreal areaHeight = 78;

    explicit CurveCard(const CurveContent& content, QWidget* footer = nullptr, QWidget* parent = nullptr);

    void set(const CurveContent& content);
    [[nodiscard]] const CurveContent& content() const { return m_content; }
    [[nodiscard]] QWidget* area() const { return m_area; }
    [[nodiscard]] SteadyLabel* rangeLabel() const { return m_range; }
    [[nodiscard]] SectionTitle* title() const { return m_title; }
    [[nodiscard]] QWidget* footer() const { return m_footer; }

    [[nodiscard]] static QString placeholder();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CurveContent m_content;
    QVBoxLayout* m_column;
    SectionTitle* m_title = nullptr;
    SteadyLabel* m_range;
    QWidget* m_area;
    QWidget* m_footer;
};
