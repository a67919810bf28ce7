#include "Platform/Linux/Apps/GioLauncher.h"

#include "Platform/Linux/Apps/GioLibrary.h"

bool GioLauncher::launch(const QString& entryPath, const QStringList& uris, const QByteArray& display)
{
    const GioLibrary* gio = GioLibrary::get();
    if (!gio)
        return false;
    const QByteArray path = entryPath.toLocal8Bit();
    GDesktopAppInfo* info = gio->g_desktop_app_info_new_from_filename(path.constData());
    if (!info)
        return false;
    // A plain context: it carries the display and asks for no startup notification.
    GAppLaunchContext* context = gio->g_app_launch_context_new();
    if (!display.isEmpty())
        gio->g_app_launch_context_setenv(context, "DISPLAY", display.constData());

    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(uris.size()));
    GList* list = nullptr;
    for (const QString& uri : uris) {
        encoded.push_back(uri.toUtf8());
        list = g_list_append(list, encoded.back().data());
    }
    GError* error = nullptr;
    // The entry's object is its GAppInfo: a plain cast, where GIO's checked one would call into GObject.
    const gboolean launched = gio->g_app_info_launch_uris(reinterpret_cast<GAppInfo*>(info), list, context, &error);
    if (error)
        g_error_free(error);
    g_list_free(list);
    gio->g_object_unref(context);
    gio->g_object_unref(info);
    return launched;
}
