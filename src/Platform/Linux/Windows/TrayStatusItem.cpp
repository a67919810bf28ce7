/*
 * Keeps the tray icon's picture, tooltip and visibility as plain state and builds Qt's icon from
 * it when it is first shown. Setters called before that only store their value, which icon() then
 * applies; later they also pass it on to the live icon. A theme symbol takes precedence over the
 * image until setImage() clears it. Construction starts the file writing and the compositor check
 * on workers, so neither delays the caller.
 */
#include "Platform/Linux/Windows/TrayStatusItem.h"

#include "Core/LaterTurn.h"
#include "Platform/Linux/Windows/X11Connection.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSaveFile>
#include <QtConcurrent>

#include <xcb/xcb_ewmh.h>

namespace {

constexpr int defaultIconSize = 22;

// The compositing manager owns the _NET_WM_CM_S<screen> selection.
bool compositorRuns()
{
    const std::unique_ptr<X11Connection> x11 = X11Connection::open({});
    if (!x11)
        return false;
    // The request also succeeds when nobody owns the selection; the owner is then XCB_NONE.
    xcb_window_t owner = XCB_NONE;
    if (!xcb_ewmh_get_wm_cm_owner_reply(x11->ewmh(), xcb_ewmh_get_wm_cm_owner(x11->ewmh(), x11->screen()), &owner,
                                        nullptr))
        return false;
    return owner != XCB_NONE;
}

} // namespace

TrayStatusItem::TrayStatusItem(const QString& dataHome, QObject* parent)
    : StatusItem(parent)
{
    // The worker gets its own copy of the path and calls a static method, so it does not depend on
    // this object's lifetime.
    if (!dataHome.isEmpty())
        (void)QtConcurrent::run([dataHome] { (void)installSymbols(dataHome); });
    // On other platforms nothing is asked and hasCompositor() stays false.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        takeOnLaterTurn(QtConcurrent::run(compositorRuns), this, [this](bool runs) { m_compositor = runs; });
    }
}

QSystemTrayIcon& TrayStatusItem::icon()
{
    if (m_icon)
        return *m_icon;
    m_icon = std::make_unique<QSystemTrayIcon>();
    m_icon->setToolTip(m_toolTip);
    if (!m_symbol.isNull())
        m_icon->setIcon(m_symbol);
    else
        m_icon->setIcon(QIcon(QPixmap::fromImage(
            m_image.isNull() ? QImage(QSize(1, 1), QImage::Format_ARGB32_Premultiplied) : m_image)));
    // Context-menu and middle clicks are ignored. The signal carries no position, so the cursor's
    // is passed on.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT clicked(QCursor::pos());
    });
    return *m_icon;
}

bool TrayStatusItem::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

int TrayStatusItem::iconSize() const
{
    const QRect geometry = m_icon ? m_icon->geometry() : QRect();
    // An icon of 24 by 22 gives 22; before the icon exists or has a place, the default is used.
    if (geometry.isValid() && geometry.height() > 0)
        return std::min(geometry.width(), geometry.height());
    return defaultIconSize;
}

QColor TrayStatusItem::inkColor() const
{
    return QGuiApplication::palette().color(QPalette::WindowText);
}

void TrayStatusItem::setImage(const QImage& image)
{
    m_image = image;
    // Without this, icon() would still prefer the symbol, and a later setSymbol() with the same
    // name would return early and leave the image on show.
    m_symbol = QIcon();
    if (m_icon)
        m_icon->setIcon(QIcon(QPixmap::fromImage(image)));
}

QString TrayStatusItem::symbolName(bool dot, bool light)
{
    // With both flags set this gives "sorvel-tray-dot-light-symbolic". Installed files and theme
    // lookups share the name, so the two must change together.
    return QStringLiteral("sorvel-tray") + (dot ? QStringLiteral("-dot") : QString())
        + (light ? QStringLiteral("-light") : QString()) + QStringLiteral("-symbolic");
}

QString TrayStatusItem::symbolFolder()
{
    return QStringLiteral("icons/hicolor/scalable/status");
}

bool TrayStatusItem::installSymbols(const QString& dataHome)
{
    const QString folder = dataHome + u'/' + symbolFolder();
    if (!QDir().mkpath(folder))
        return false;
    bool all = true;
    for (const bool dot : {false, true}) {
        for (const bool light : {false, true}) {
            const QString file = symbolName(dot, light) + QStringLiteral(".svg");
            QFile source(QStringLiteral(":/") + symbolFolder() + u'/' + file);
            if (!source.open(QIODevice::ReadOnly)) {
                // One missing resource makes the result false but does not keep the other symbols
                // from being installed.
                all = false;
                continue;
            }
            const QByteArray content = source.readAll();
            QFile present(folder + u'/' + file);
            if (present.open(QIODevice::ReadOnly) && present.size() == content.size() && present.readAll() == content)
                continue;
            present.close();
            QSaveFile target(folder + u'/' + file);
            // The earlier result comes last in the chain: placed first, one failure would
            // short-circuit the writing of every later file. QSaveFile replaces the target only at
            // commit, so a reader does not meet a half-written symbol.
            all = target.open(QIODevice::WriteOnly) && target.write(content) == content.size() && target.commit() && all;
        }
    }
    return all;
}

bool TrayStatusItem::setSymbol(bool dot)
{
    // The light symbol where the panel's ink is light, for the panels that show it as it is; those
    // that recolour symbolic icons draw either in their own ink.
    const QIcon symbol = QIcon::fromTheme(symbolName(dot, inkColor().lightness() > 128));
    // The icon on show and m_symbol stay as they were, so the caller can fall back to setImage().
    if (symbol.isNull() || symbol.name().isEmpty())
        return false;
    // The name includes the ink variant, so a palette that turns from dark to light ink gets past
    // this check and swaps the icon.
    if (symbol.name() == m_symbol.name())
        return true;
    m_symbol = symbol;
    if (m_icon)
        m_icon->setIcon(symbol);
    return true;
}

void TrayStatusItem::setToolTip(const QString& text)
{
    // Asked at every sample: the tray hears of it only when the text changes.
    if (m_toolTip == text)
        return;
    m_toolTip = text;
    if (m_icon)
        m_icon->setToolTip(text);
}

void TrayStatusItem::setShown(bool shown)
{
    // Shown without a tray, the icon waits and docks as soon as a tray appears.
    m_shown = shown;
    // Hiding an icon that was never made must not make one.
    if (shown || m_icon)
        icon().setVisible(shown);
}

bool TrayStatusItem::isShown() const
{
    return m_shown;
}

std::optional<QRect> TrayStatusItem::iconGeometry() const
{
    const QRect geometry = m_icon ? m_icon->geometry() : QRect();
    if (!geometry.isValid() || geometry.isEmpty())
        return std::nullopt;
    return geometry;
}
