#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The user's defaults: small records written the moment they change. Registered defaults answer for
// keys that were never written, and are never written out themselves.
class Defaults {
public:
    virtual ~Defaults() = default;

    void registerDefaults(const QVariantMap& values);

    [[nodiscard]] bool contains(const QString& key) const; // written or registered
    [[nodiscard]] bool boolValue(const QString& key) const; // false when absent
    [[nodiscard]] std::optional<QString> stringValue(const QString& key) const;
    [[nodiscard]] std::optional<QByteArray> dataValue(const QString& key) const;
    [[nodiscard]] std::optional<QVariantMap> dictionaryValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void setDictionary(const QString& key, const QVariantMap& value);
    void remove(const QString& key);

protected:
    [[nodiscard]] virtual QVariant stored(const QString& key) const = 0; // invalid when absent
    virtual void store(const QString& key, const QVariant& value) = 0;
    virtual void erase(const QString& key) = 0;

private:
    [[nodiscard]] QVariant value(const QString& key) const;

    QVariantMap m_registered;
};
