#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class SteppedValue;

// A 9 pt green dot that sends out one ring each time its trigger changes (the home and live headers
// give it the date of the latest sample, so it beats with the sampling). It takes 9 x 9 pt in a
// layout; the ring grows to 23 pt, drawing 7 pt over its neighbours. The pulse ignores the motion
// switch: it is a sign of life, not decoration.
class PulsingDot final : public QWidget {
    Q_OBJECT

public:
    explicit PulsingDot(std::optional<QDateTime> trigger, QWidget* parent = nullptr);
    ~PulsingDot() override;

    // A new value (to or from none included) plays one pulse; the same value again does nothing.
    void setTrigger(std::optional<QDateTime> trigger);

    // The ring now: its scale of 23 pt and its opacity (0 at rest).
    [[nodiscard]] qreal ringScale() const { return m_scale; }
    [[nodiscard]] qreal ringOpacity() const { return m_opacity; }
    [[nodiscard]] bool isPulsing() const;

    // The ring as it stands after `progress` (0...1) of a pulse: scale 0.4 to 1, opacity 0.35 to 0,
    // eased out over 0.9 s.
    static void ringAt(qreal progress, qreal& scale, qreal& opacity);
    // The eased progress between two repaints of the ring: enough for it to grow by a device pixel
    // across or fade by three hundredths. A faint ring easing out changes too little from one
    // display frame to the next to be worth a repaint, or a wake-up.
    static constexpr qreal seenGrowth = 1;
    static constexpr qreal seenFade = 0.03;
    [[nodiscard]] static qreal pulseStep(qreal pixelRatio);

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void pulsed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void pulse();
    void placeRing();
    void updateRing(qreal scale);

    std::optional<QDateTime> m_lastTrigger;
    SteppedValue* m_pulse; // the pulse's eased progress, 1 at rest
    QPointer<QWidget> m_ring;
    qreal m_scale = 1;
    qreal m_opacity = 0;
    qreal m_pixelRatio = 1; // the dot's at its last paint
};
