/*
 * Starts an application from its desktop entry file through GIO, passing it the URIs and, when one
 * is given, the display. It returns false if the entry cannot be loaded or the launch fails, and
 * the error's text is dropped.
 */
#include "Platform/Linux/GioLauncher.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

bool GioLauncher::launch(const QString& entryPath, const QStringList& uris, const QByteArray& display)
{
    const QByteArray path = entryPath.toLocal8Bit();
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.constData());
    if (!info)
        return false;
    // A plain context: it carries the display and asks for no startup notification.
    GAppLaunchContext* context = g_app_launch_context_new();
    // Set on the context, this reaches the launched program and leaves the environment of this
    // process alone.
    if (!display.isEmpty())
        g_app_launch_context_setenv(context, "DISPLAY", display.constData());

    // The list holds bare pointers into these arrays, so they must live until the launch call
    // returns.
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(uris.size()));
    GList* list = nullptr;
    for (const QString& uri : uris) {
        encoded.push_back(uri.toUtf8());
        list = g_list_append(list, encoded.back().data());
    }
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_uris(G_APP_INFO(info), list, context, &error);
    if (error)
        g_error_free(error);
    // Frees the list's nodes alone; the strings belong to encoded.
    g_list_free(list);
    g_object_unref(context);
    g_object_unref(info);
    return launched;
}
