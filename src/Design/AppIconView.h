#pragma once

#include <QIcon>
#include <QWidget>

class QPainter;

// The one picture of an app, background task or system item: its own icon, stretched to the square,
// when it has one; otherwise a blue tile inset by 0.14 of the side with a white symbol ("app.dashed"
// for an app, "gearshape.2" for a service). It loads nothing itself: the caller hands it the icon it
// has, or a null one.
class AppIconView final : public QWidget {
    Q_OBJECT

public:
    // What the tile stands for when there is no icon: an app, or a background task or system item.
    enum class Placeholder { app, service };

    AppIconView(const QIcon& icon, Placeholder placeholder, double size, QWidget* parent = nullptr);

    void setIcon(const QIcon& icon, Placeholder placeholder);
    [[nodiscard]] const QIcon& icon() const { return m_icon; }
    [[nodiscard]] Placeholder placeholder() const { return m_placeholder; }
    [[nodiscard]] double iconSize() const { return m_size; }

    [[nodiscard]] static QString placeholderSymbol(Placeholder placeholder);
    // The placeholder's tile within a `size` square at the origin.
    [[nodiscard]] static QRectF tileRect(double size);
    [[nodiscard]] static double tileRadius(double size);
    // Draws the icon, or the placeholder, in the `frame` square.
    static void paint(QPainter& painter, const QRectF& frame, const QIcon& icon, Placeholder placeholder);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    Placeholder m_placeholder;
    double m_size;
};
