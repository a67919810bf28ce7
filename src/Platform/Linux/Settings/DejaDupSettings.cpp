/*
 * Reads two GSettings keys, the last backup's date and the periodic switch, and derives from them
 * the state of the backup tool. read finds the schema first, then a backend, then opens the
 * settings over both, and gives nothing as soon as one of these is unavailable. GLib objects are
 * held in unique_ptr with deleters that call the loaded GIO library. Nothing is cached: each read
 * starts again from the schema.
 */
#include "Platform/Linux/Settings/DejaDupSettings.h"

#include "Platform/Clock.h"

#include "Platform/Linux/Apps/GioLibrary.h"

#include <cstring>
#include <memory>

namespace {

const char* const schemaID = "org.gnome.DejaDup";

// Each drop calls into GIO, which the reader has loaded before it holds anything to drop.
template <typename T>
struct GUnref {
    void operator()(T* object) const
    {
        if (object)
            GioLibrary::get()->g_object_unref(object);
    }
};

// No null test is needed: unique_ptr calls its deleter only for a pointer that is not null.
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { GioLibrary::get()->g_settings_schema_unref(schema); }
};

struct SourceUnref {
    void operator()(GSettingsSchemaSource* source) const { GioLibrary::get()->g_settings_schema_source_unref(source); }
};

} // namespace

DejaDupSettings::DejaDupSettings(const Clock& clock, QString schemaDirectory, QString keyfile)
    : m_clock(clock)
    , m_schemaDirectory(std::move(schemaDirectory))
    , m_keyfile(std::move(keyfile))
{
}

std::optional<BackupTool::State> DejaDupSettings::read()
{
    const GioLibrary* gio = GioLibrary::get();
    if (!gio)
        return std::nullopt;
    std::unique_ptr<GSettingsSchemaSource, SourceUnref> source;
    if (m_schemaDirectory.isEmpty()) {
        GSettingsSchemaSource* standard = gio->g_settings_schema_source_get_default();
        if (!standard)
            return std::nullopt;
        // The default source is only borrowed from GIO. The added reference is the one SourceUnref
        // drops; without it the shared source would lose a reference at each read.
        source.reset(gio->g_settings_schema_source_ref(standard));
    } else {
        // The null parent limits the lookup to this folder's schemas, so the machine's own do not
        // leak in.
        source.reset(gio->g_settings_schema_source_new_from_directory(m_schemaDirectory.toLocal8Bit().constData(),
                                                                      nullptr, FALSE, nullptr));
        if (!source)
            return std::nullopt;
    }
    const std::unique_ptr<GSettingsSchema, SchemaUnref> schema(
        gio->g_settings_schema_source_lookup(source.get(), schemaID, TRUE));
    // GSettings aborts the process when asked for a key its schema lacks, so both keys are checked
    // before any value is read.
    if (!schema || !gio->g_settings_schema_has_key(schema.get(), "last-backup")
        || !gio->g_settings_schema_has_key(schema.get(), "periodic"))
        return std::nullopt;

    std::unique_ptr<GSettingsBackend, GUnref<GSettingsBackend>> backend;
    if (m_keyfile.isEmpty()) {
        GSettingsBackend* standard = gio->g_settings_backend_get_default(); // a new reference
        backend.reset(standard);
        if (!standard || std::strcmp(gio->g_type_name_from_instance(reinterpret_cast<GTypeInstance*>(standard)),
                                     "GMemorySettingsBackend") == 0)
            return std::nullopt;
    } else {
        backend.reset(gio->g_keyfile_settings_backend_new(m_keyfile.toLocal8Bit().constData(), "/", nullptr));
    }
    // Declared last, the settings are dropped first, then the backend, the schema and the source.
    const std::unique_ptr<GSettings, GUnref<GSettings>> settings(
        gio->g_settings_new_full(schema.get(), backend.get(), nullptr));
    if (!settings)
        return std::nullopt;

    const GVariantType* stringType = G_VARIANT_TYPE_STRING;
    const GVariantType* boolType = G_VARIANT_TYPE_BOOLEAN;
    // Both calls hand over a reference, released by hand below.
    GVariant* lastValue = gio->g_settings_get_value(settings.get(), "last-backup");
    GVariant* periodicValue = gio->g_settings_get_value(settings.get(), "periodic");
    QString last;
    bool periodic = false;
    // The string belongs to the variant, so it is copied before the unref. A value of another type
    // leaves the default in place.
    if (lastValue && g_variant_is_of_type(lastValue, stringType))
        last = QString::fromUtf8(g_variant_get_string(lastValue, nullptr));
    if (periodicValue && g_variant_is_of_type(periodicValue, boolType))
        periodic = g_variant_get_boolean(periodicValue);
    if (lastValue)
        g_variant_unref(lastValue);
    if (periodicValue)
        g_variant_unref(periodicValue);

    State state;
    // An empty date with periodic on is configured and automatic, with no last date. A date with
    // periodic off is configured only.
    state.configured = !last.isEmpty() || periodic;
    state.automatic = periodic;
    // The tool writes GLib's own ISO 8601 form (microseconds, "Z"); GLib reads it back.
    QDateTime when;
    if (GDateTime* parsed = last.isEmpty() ? nullptr : g_date_time_new_from_iso8601(last.toUtf8().constData(), nullptr)) {
        // Microseconds are cut to milliseconds: 1700000000 s and 250999 µs give 1700000000250.
        const qint64 ms = qint64(g_date_time_to_unix(parsed)) * 1000 + g_date_time_get_microsecond(parsed) / 1000;
        g_date_time_unref(parsed);
        when = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    // A date well ahead of the clock comes from a clock that was wrong: it tells nothing.
    if (when.isValid() && double(m_clock.now().msecsTo(when)) / 1000.0 <= furthestAhead)
        state.last = when;
    // A date 3600 s ahead is kept, 3601 s is not; a past date gives a negative difference and
    // passes. A dropped or unreadable date leaves configured true, as that was set from the text.
    return state;
}
