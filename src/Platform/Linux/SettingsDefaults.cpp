#include "Platform/Linux/SettingsDefaults.h"

SettingsDefaults::SettingsDefaults()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sorvel"), QStringLiteral("Sorvel"))
{
}

SettingsDefaults::SettingsDefaults(const QString& fileName)
    : m_settings(fileName, QSettings::IniFormat)
{
}

QVariant SettingsDefaults::stored(const QString& key) const
{
    return m_settings.value(key);
}

void SettingsDefaults::store(const QString& key, const QVariant& value)
{
    m_settings.setValue(key, value);
    m_settings.sync(); // written as soon as it changes
}

void SettingsDefaults::erase(const QString& key)
{
    m_settings.remove(key);
    m_settings.sync();
}
