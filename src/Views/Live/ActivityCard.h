#pragma once

#include "Design/CurvePalette.h"
#include "Design/GlassPanel.h"
#include "Core/Tone.h"
#include "System/SystemMonitor.h"

#include <QPainterPath>

#include <optional>
#include <vector>

// The live page's glass card of the machine's processor and memory: for each, the figure, the
// meter's status line and a filled curve of the monitor's last 40 points, side by side.
class ActivityCard final : public GlassPanel {
    Q_OBJECT

public:
    static constexpr int capacity = 40;

    struct Half {
        QString label;
        QString value;
        std::optional<QString> unit;
        QString status;
        Tone tone = Tone::ok;
        std::vector<double> values;
        double maxValue = 0;
        CurvePalette palette = CurvePalette::warm;
        QString accessibility;
        bool operator==(const Half&) const = default;
    };

    // The processor half, then the memory half.
    [[nodiscard]] static Half processor(const SystemSnapshot& snapshot,
                                        const std::vector<SystemMonitor::HistoryPoint>& history);
    [[nodiscard]] static Half memory(const SystemSnapshot& snapshot,
                                     const std::vector<SystemMonitor::HistoryPoint>& history);

    explicit ActivityCard(QWidget* parent = nullptr);

    void setReadings(const SystemSnapshot& snapshot, const std::vector<SystemMonitor::HistoryPoint>& history);
    [[nodiscard]] const Half& half(int index) const { return index == 0 ? m_processor : m_memory; }
    // Where each half's curve is drawn.
    [[nodiscard]] QRectF curveRect(int index) const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QRectF halfRect(int index) const;
    // Where each half's figure (with its unit) and its status line are drawn.
    [[nodiscard]] QRectF valueRect(int index) const;
    [[nodiscard]] QRectF statusRect(int index) const;
    // Repaints only what differs between the half on show and `next`.
    void updateChanged(int index, const Half& shown, const Half& next);
    void paintHalf(QPainter& painter, const Half& half, const QRectF& rect, const QRegion& exposed) const;

    Half m_processor;
    Half m_memory;
    // Each half's curve as last traced, for the rectangle it was traced in (empty: to trace again).
    struct Trace {
        QRectF rect;
        QPainterPath area;
        QPainterPath line;
    };
    mutable Trace m_traces[2];
};
