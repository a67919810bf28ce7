#pragma once

#include "Platform/StatusItem.h"

#include <QSystemTrayIcon>

// The tray icon through Qt: a StatusNotifierItem where a watcher runs, else the X11 system tray
// (XEmbed). Whether a compositing manager runs is read once, off the main thread.
class TrayStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit TrayStatusItem(QObject* parent = nullptr);

    bool isAvailable() const override;
    int iconSize() const override;
    QColor inkColor() const override;
    void setImage(const QImage& image) override;
    void setToolTip(const QString& text) override;
    void setShown(bool shown) override;
    bool isShown() const override;
    std::optional<QRect> iconGeometry() const override;
    bool hasCompositor() const override { return m_compositor; }

private:
    QSystemTrayIcon m_icon;
    bool m_shown = false;
    bool m_compositor = false;
};
