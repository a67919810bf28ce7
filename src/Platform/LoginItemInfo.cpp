/*
 * Converts a login item to its JSON form and back, refusing input that does not fit.
 */
#include "Platform/LoginItemInfo.h"

QJsonObject LoginItemInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("path"), path}, {QStringLiteral("hidden"), hidden}};
}

std::optional<LoginItemInfo> LoginItemInfo::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue name = o.value(QLatin1String("name"));
    const QJsonValue path = o.value(QLatin1String("path"));
    const QJsonValue hidden = o.value(QLatin1String("hidden"));
    // Checked before converting, because toString and toBool would quietly turn a wrong type into
    // an empty text or false; "hidden": 1 is refused.
    if (!name.isString() || !path.isString() || !hidden.isBool())
        return std::nullopt;
    return LoginItemInfo{name.toString(), path.toString(), hidden.toBool()};
}
