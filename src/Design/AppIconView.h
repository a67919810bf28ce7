#pragma once

#include "System/AppUsage.h"

#include <QIcon>
#include <QWidget>

class QPainter;

// The one picture of an app, background task or macOS item of a snapshot: its own icon, stretched
// to the square, when the snapshot carries one; otherwise a blue tile inset by 0.14 of the side with
// a white symbol ("app.dashed" for an app, "gearshape.2" for the others). It loads nothing itself:
// the monitor fills in the icons.
class AppIconView final : public QWidget {
    Q_OBJECT

public:
    AppIconView(const AppUsage& app, double size, QWidget* parent = nullptr);

    void setApp(const AppUsage& app);
    [[nodiscard]] double iconSize() const { return m_size; }

    [[nodiscard]] static QString placeholderSymbol(AppUsage::Kind kind);
    // The placeholder's tile within a `size` square at the origin.
    [[nodiscard]] static QRectF tileRect(double size);
    [[nodiscard]] static double tileRadius(double size);
    // Draws the icon, or the placeholder, in the `frame` square.
    static void paint(QPainter& painter, const QRectF& frame, const QIcon& icon, AppUsage::Kind kind);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    AppUsage::Kind m_kind;
    double m_size;
};
