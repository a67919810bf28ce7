#pragma once

#include "Platform/StatusItem.h"

#include <QImage>
#include <QSystemTrayIcon>

#include <memory>

// The tray icon through Qt: a StatusNotifierItem where a watcher runs, else the X11 system tray
// (XEmbed). Whether a compositing manager runs is read once, off the main thread. Qt's icon is made
// when it is first shown: making it asks the session bus for a watcher and waits for the answer.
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
    QSystemTrayIcon& icon();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    QString m_toolTip = QStringLiteral("Sorvel");
    QImage m_image;
    bool m_shown = false;
    bool m_compositor = false;
};
