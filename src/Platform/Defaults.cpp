#include "Platform/Defaults.h"

void Defaults::registerDefaults(const QVariantMap& values)
{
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

bool Defaults::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString) // QSettings hands booleans back as text
        return v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1");
    return v.toBool();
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
