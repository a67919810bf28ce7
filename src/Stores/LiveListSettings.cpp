/*
 * Reads and writes the live list's settings straight through Defaults, with no copy kept here.
 * Each setter compares first, writes, then emits changed() only if the value differed, so a
 * listener that reads back gets the new one.
 */
#include "Stores/LiveListSettings.h"

#include "Platform/Defaults.h"

LiveListSettings::LiveListSettings(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    m_defaults.registerDefaults({{sortKeyKey, QStringLiteral("name")},
                                 {ascendingKey, true},
                                 {showServicesKey, false}});
}

QString LiveListSettings::rawValue(SortKey key)
{
    switch (key) {
    case SortKey::name:
        return QStringLiteral("name");
    case SortKey::cpu:
        return QStringLiteral("cpu");
    case SortKey::memory:
        return QStringLiteral("memory");
    }
    return QStringLiteral("name");
}

std::optional<LiveListSettings::SortKey> LiveListSettings::fromRawValue(const QString& raw)
{
    for (SortKey key : {SortKey::name, SortKey::cpu, SortKey::memory})
        if (raw == rawValue(key))
            return key;
    return std::nullopt;
}

LiveListSettings::SortKey LiveListSettings::sortKey() const
{
    // A missing value and an unknown text end the same way: fromRawValue() finds no key and the
    // sort falls back to name.
    return fromRawValue(m_defaults.stringValue(sortKeyKey).value_or(QString())).value_or(SortKey::name);
}

bool LiveListSettings::ascending() const
{
    return m_defaults.boolValue(ascendingKey);
}

bool LiveListSettings::showServices() const
{
    return m_defaults.boolValue(showServicesKey);
}

void LiveListSettings::setSortKey(SortKey key)
{
    // Compares the stored text, not sortKey(): if an unknown text is stored, choosing name still
    // emits changed(), though sortKey() already read as name.
    const bool same = m_defaults.stringValue(sortKeyKey) == rawValue(key);
    m_defaults.setString(sortKeyKey, rawValue(key));
    if (!same)
        Q_EMIT changed();
}

void LiveListSettings::setAscending(bool ascending)
{
    const bool same = this->ascending() == ascending;
    m_defaults.setBool(ascendingKey, ascending);
    if (!same)
        Q_EMIT changed();
}

void LiveListSettings::setShowServices(bool show)
{
    const bool same = showServices() == show;
    m_defaults.setBool(showServicesKey, show);
    if (!same)
        Q_EMIT changed();
}
