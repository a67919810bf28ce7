#pragma once

#include "Platform/StatusItem.h"

#include <QIcon>
#include <QImage>
#include <QSystemTrayIcon>

#include <memory>

// The tray icon through Qt: a StatusNotifierItem where a watcher runs, else the X11 system tray
// (XEmbed). Whether a compositing manager runs is read once, off the main thread. Qt's icon is made
// when it is first shown: making it asks the session bus for a watcher and waits for the answer.
//
// The symbol is given by its icon name, which the panel looks up in its own icon theme and draws in
// its own ink (symbolic icons are recoloured; a picture is shown as it is, black on a dark panel). So
// that the panel finds it, the app puts its symbols in the user's hicolor theme at start, on a
// worker; its own process finds them in its resources.
class TrayStatusItem final : public StatusItem {
    Q_OBJECT

public:
    // `dataHome`: where the user's icon theme lies ($XDG_DATA_HOME); empty: the symbols are not put
    // there.
    explicit TrayStatusItem(const QString& dataHome, QObject* parent = nullptr);

    // The symbols' names, and where they go beneath the data home.
    [[nodiscard]] static QString symbolName(bool dot, bool light);
    [[nodiscard]] static QString symbolFolder();
    // Puts the symbols beneath `dataHome`, each file written only when it differs; false when one
    // could not be. Reads and writes files: a worker's.
    static bool installSymbols(const QString& dataHome);

    bool isAvailable() const override;
    int iconSize() const override;
    QColor inkColor() const override;
    void setImage(const QImage& image) override;
    bool setSymbol(bool dot) override;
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
    QIcon m_symbol; // null while the image is shown
    bool m_shown = false;
    bool m_compositor = false;
};
