#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class AnimatedValue;
class Pressable;

// A row of capsule segments, one per option, over a light capsule; a black pill sits behind the
// chosen one and glides to a newly chosen segment (Motion::selection when motion is on, at once
// otherwise). The control is `height` + 8 pt tall. With `fullWidth` the segments share the width
// the control is given, 6 pt of padding each side; otherwise each is its text's width plus 32 pt.
// Options are identified by their index; the owner keeps the choice and hears of clicks through
// selectionChanged.
class SegmentedPills final : public QWidget {
    Q_OBJECT

public:
    static constexpr double inset = 4; // around the row, and between segments

    SegmentedPills(const QStringList& options, int selected, double height, bool fullWidth, double fontSize,
                   QWidget* parent = nullptr);

    [[nodiscard]] const QStringList& options() const { return m_options; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    // Moves the pill at once, as when the owner changes the choice itself.
    void setSelectedIndex(int index);

    // A new title for an option, with a symbol after it (none when empty).
    void setOption(int index, const QString& title, const QString& symbol = {});
    // The space on each side of a label; 16 pt (6 pt full width) until set.
    void setSegmentPadding(double padding);

    [[nodiscard]] QRectF segmentRect(int index) const;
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
    double m_height;
    bool m_fullWidth;
    double m_fontSize;
    std::vector<Pressable*> m_segments;
    QRectF m_pillFrom;
    AnimatedValue* m_glide;
};
