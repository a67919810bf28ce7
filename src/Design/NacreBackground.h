#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The pearly backdrop of a window: Theme::background with three soft halos (lilac from the top-left
// corner, blue from the top-right, pink from the bottom edge at 70 %). Clicks go through it to the
// widgets behind; it has no accessible role. Painted once per size and pixel density while shown.
class NacreBackground final : public QWidget {
    Q_OBJECT

public:
    explicit NacreBackground(QWidget* parent = nullptr);

    // A backdrop filling `host` behind its other children, following its size.
    static NacreBackground* behind(QWidget* host);

    // The four layers, painted into `rect`.
    static void paintLayers(QPainter& painter, const QRectF& rect);

    // The backdrop of a `size` window at pixel density `dpr`.
    [[nodiscard]] static QImage render(QSize size, qreal dpr);

    // Starts painting a `size` backdrop at density `dpr` on the shared pool while the window is still
    // being made: the next backdrop shown at that size takes it rather than painting its own.
    static void prepare(QSize size, qreal dpr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPixmap m_cache;
};
