/*
 * Answers typed reads of the settings from two layers, the backend's stored value first and the
 * registered defaults second, and passes typed writes on to the backend's virtual store, erase and
 * storeAll. The string, data and dictionary reads go through value(), which chooses the layer by
 * validity alone, while boolValue() chooses by whether the value reads as a boolean. Stored values
 * are not cached here, so a read gives what the backend answers at that moment.
 */
#include "Platform/Defaults.h"

namespace {

std::optional<bool> boolOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: { // QSettings hands booleans back as text
        const QString text = v.toString();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong() != 0;
    default:
        return std::nullopt;
    }
}

} // namespace

void Defaults::registerDefaults(const QVariantMap& values)
{
    // Registering again adds to what is there; a key given twice takes the later value.
    for (auto it = values.begin(); it != values.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant Defaults::value(const QString& key) const
{
    QVariant v = stored(key);
    return v.isValid() ? v : m_registered.value(key);
}

bool Defaults::contains(const QString& key) const
{
    return value(key).isValid();
}

bool Defaults::isStored(const QString& key) const
{
    return stored(key).isValid();
}

bool Defaults::boolValue(const QString& key) const
{
    // value() will not do here: it would take a stored "maybe" as valid and the registered default
    // would not be asked.
    if (const std::optional<bool> v = boolOf(stored(key)))
        return *v;
    return boolOf(m_registered.value(key)).value_or(false);
}

std::optional<QString> Defaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    if (!v.isValid() || !v.canConvert<QString>())
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> Defaults::dataValue(const QString& key) const
{
    const QVariant v = value(key);
    // value() has already chosen the layer, so a stored value of another type gives none even when
    // the registered default is a byte array.
    if (!v.isValid() || v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QVariantMap> Defaults::dictionaryValue(const QString& key) const
{
    const QVariant v = value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

void Defaults::setBool(const QString& key, bool v) { store(key, v); }
void Defaults::setString(const QString& key, const QString& v) { store(key, v); }
void Defaults::setData(const QString& key, const QByteArray& v) { store(key, v); }
void Defaults::setDictionary(const QString& key, const QVariantMap& v) { store(key, v); }
void Defaults::remove(const QString& key) { erase(key); }

void Defaults::setData(const std::vector<std::pair<QString, QByteArray>>& values)
{
    QVariantMap all;
    for (const auto& [key, data] : values)
        all.insert(key, data);
    storeAll(all);
}

void Defaults::storeAll(const QVariantMap& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        store(it.key(), it.value());
}

std::optional<QString> Defaults::keepAside(const QString& key)
{
    const QVariant v = stored(key);
    if (!v.isValid())
        return std::nullopt;
    QString aside = key + QStringLiteral(".unreadable");
    // With "k.unreadable" taken, n = 2 tries "k.unreadable-2", then "k.unreadable-3". The copy
    // leaves the value under the key itself in place.
    for (int n = 2; stored(aside).isValid(); ++n)
        aside = key + QStringLiteral(".unreadable-") + QString::number(n);
    store(aside, v);
    return aside;
}

QFuture<bool> Defaults::written()
{
    return QtFuture::makeReadyFuture(true);
}
