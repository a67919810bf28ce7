#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A symbol centred in a filled circle of `size` points.
class IconCircle final : public QWidget {
    Q_OBJECT

public:
    IconCircle(const QString& systemName, qreal size, qreal iconSize, const QColor& background,
               const QColor& foreground, int weight, QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& foreground);
    void setSystemName(const QString& systemName);
    [[nodiscard]] const QString& systemName() const { return m_systemName; }

    // The circle and its symbol, for hosts that paint it themselves.
    static void paint(QPainter& painter, const QRectF& frame, const QString& systemName, qreal iconSize,
                      const QColor& background, const QColor& foreground, int weight);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    qreal m_size;
    qreal m_iconSize;
    QColor m_background;
    QColor m_foreground;
    int m_weight;
};
