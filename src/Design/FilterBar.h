#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class AnimatedValue;
class Pressable;

// A white capsule holding one pill per option (sans 15, 18 pt each side, 42 pt high, 5 pt around
// them): the chosen one sits on an ink capsule with white text, the others on nothing. A newly chosen
// pill takes the ink capsule with a quick ease-out when motion is on, at once otherwise. Always its
// ideal size. Options are identified by their index; the owner hears of clicks through chosen.
class FilterBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal pillHeight = 42;
    static constexpr qreal padding = 5;
    static constexpr qreal pillPadding = 18;
    static constexpr qreal fontSize = 15;

    FilterBar(const QStringList& labels, int selected, QWidget* parent = nullptr);

    [[nodiscard]] int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    [[nodiscard]] Pressable* pill(int index) const;
    [[nodiscard]] QRectF pillRect(int index) const;
    // Where the ink capsule is drawn now.
    [[nodiscard]] QRectF inkRect() const;
    [[nodiscard]] bool isGliding() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(int index);
    void markSelected();

    std::vector<Pressable*> m_pills;
    int m_selected;
    QRectF m_from;
    AnimatedValue* m_glide;
};
