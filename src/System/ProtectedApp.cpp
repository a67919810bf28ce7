/*
 * Converts the protected apps to and from a JSON array. decodeList() sorts each value into read or
 * unreadable, and encodeList() takes both groups back, so a caller must hand over the unreadable
 * values of the last decode or they are gone from the stored list.
 */
#include "System/ProtectedApp.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<ProtectedApp> decode(const QJsonValue& value)
{
    // toObject() gives an empty object for any other type, so the lookups can run before
    // isObject() is checked.
    const QJsonObject object = value.toObject();
    const QJsonValue bundleID = object.value(QLatin1String("bundleID"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue path = object.value(QLatin1String("path"));
    if (!value.isObject() || !bundleID.isString() || !name.isString())
        return std::nullopt;
    // A missing or null path means no path; a path of another type, such as a number, makes the
    // whole entry unreadable.
    if (!path.isUndefined() && !path.isNull() && !path.isString())
        return std::nullopt;
    ProtectedApp app{bundleID.toString(), name.toString(), std::nullopt};
    if (path.isString())
        app.path = path.toString();
    return app;
}

QJsonObject encode(const ProtectedApp& app)
{
    QJsonObject object{{QLatin1String("bundleID"), app.bundleID}, {QLatin1String("name"), app.name}};
    if (app.path)
        object.insert(QLatin1String("path"), *app.path);
    return object;
}

} // namespace

std::optional<ProtectedApp::Decoded> ProtectedApp::decodeList(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    Decoded decoded;
    for (const QJsonValue& value : document.array()) {
        if (std::optional<ProtectedApp> app = decode(value))
            decoded.apps.push_back(std::move(*app));
        else
            decoded.unreadable.append(value);
    }
    return decoded;
}

QByteArray ProtectedApp::encodeList(const std::vector<ProtectedApp>& apps, const QJsonArray& unreadable)
{
    QJsonArray array;
    for (const ProtectedApp& app : apps)
        array.append(encode(app));
    // Unreadable values go last, so a stored order of A, unreadable, B is written back as A, B,
    // unreadable.
    for (const QJsonValue& value : unreadable)
        array.append(value);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}
