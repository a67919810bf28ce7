#pragma once

// The GIO and GObject functions the program calls, from libgio-2.0 (and the libgobject-2.0 it stands
// on) opened at first use: nothing needs them before the first frame, and mapping them with the
// program would make every start wait for them and what they pull in. Plain GLib functions are called
// directly: Qt has GLib loaded already.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <optional>

#define SORVEL_GIO_FUNCTIONS(X)                                                                            \
    X(g_object_unref)                                                                                      \
    X(g_type_name_from_instance)                                                                           \
    X(g_desktop_app_info_new_from_filename)                                                                \
    X(g_app_launch_context_new)                                                                            \
    X(g_app_launch_context_setenv)                                                                         \
    X(g_app_info_launch_uris)                                                                              \
    X(g_settings_schema_source_get_default)                                                                \
    X(g_settings_schema_source_new_from_directory)                                                         \
    X(g_settings_schema_source_ref)                                                                        \
    X(g_settings_schema_source_unref)                                                                      \
    X(g_settings_schema_source_lookup)                                                                     \
    X(g_settings_schema_has_key)                                                                           \
    X(g_settings_schema_unref)                                                                             \
    X(g_settings_backend_get_default)                                                                      \
    X(g_keyfile_settings_backend_new)                                                                      \
    X(g_settings_new_full)                                                                                 \
    X(g_settings_get_value)

struct GioLibrary {
#define SORVEL_GIO_FUNCTION(name) decltype(&::name) name = nullptr;
    SORVEL_GIO_FUNCTIONS(SORVEL_GIO_FUNCTION)
#undef SORVEL_GIO_FUNCTION

    // The functions of the library at `soname`; none when it cannot be opened or lacks one of them.
    [[nodiscard]] static std::optional<GioLibrary> load(const char* soname);

    // GIO as the program uses it, loaded by the first caller on any thread and never again tried;
    // null when it is unavailable.
    [[nodiscard]] static const GioLibrary* get();
};
