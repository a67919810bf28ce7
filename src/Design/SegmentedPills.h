#pragma once

#include "Design/SegmentedPillsStyle.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class AnimatedValue;
class Pressable;

// A row of capsule pills, one per option, drawn after a SegmentedPillsStyle: the chosen one sits on a
// dark capsule with white text, which glides to a newly chosen pill when motion is on and moves at
// once otherwise. The control is the style's height plus its inset above and below. Without
// `fullWidth` each pill is its text's width plus the padding on both sides and the control keeps its
// ideal size; with it the pills share the width the control is given. Options are identified by their
// index; the owner keeps the choice and hears of clicks through selectionChanged.
class SegmentedPills final : public QWidget {
    Q_OBJECT

public:
    SegmentedPills(const QStringList& options, int selected, const SegmentedPillsStyle& style, QWidget* parent = nullptr);

    [[nodiscard]] const SegmentedPillsStyle& style() const { return m_style; }
    [[nodiscard]] const QStringList& options() const { return m_options; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    // Moves the pill at once, as when the owner changes the choice itself.
    void setSelectedIndex(int index);

    // A new title for an option, with a symbol after it (none when empty).
    void setOption(int index, const QString& title, const QString& symbol = {});

    [[nodiscard]] QRectF segmentRect(int index) const;
    // Where the dark capsule is drawn now.
    [[nodiscard]] QRectF pillRect() const;
    [[nodiscard]] bool isGliding() const;
    [[nodiscard]] Pressable* segment(int index) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A segment was clicked; the selection has already moved to it.
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(int index);
    void markSelected();

    QStringList m_options;
    int m_selected;
    SegmentedPillsStyle m_style;
    std::vector<Pressable*> m_segments;
    QRectF m_pillFrom;
    AnimatedValue* m_glide;
};
