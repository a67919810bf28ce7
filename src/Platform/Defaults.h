#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The user's defaults: small records written the moment they change. Registered defaults answer for
// keys that were never written, and are never written out themselves.
class Defaults {
public:
    virtual ~Defaults() = default;

    void registerDefaults(const QVariantMap& values);

    [[nodiscard]] bool contains(const QString& key) const; // written or registered
    [[nodiscard]] bool isStored(const QString& key) const; // written, whatever its type
    // A stored value that does not read as a boolean (a hand-edited "maybe") answers as if it were
    // absent: the registered default, else false.
    [[nodiscard]] bool boolValue(const QString& key) const;
    [[nodiscard]] std::optional<QString> stringValue(const QString& key) const;
    [[nodiscard]] std::optional<QByteArray> dataValue(const QString& key) const;
    [[nodiscard]] std::optional<QVariantMap> dictionaryValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    // Several keys written together, in one write of the store.
    void setData(const std::vector<std::pair<QString, QByteArray>>& values);
    void setDictionary(const QString& key, const QVariantMap& value);
    void remove(const QString& key);

    // Copies the stored value as it stands, whatever its type, to the first free key of
    // "<key>.unreadable", "<key>.unreadable-2", ...; the key it went to, none when nothing is stored.
    std::optional<QString> keepAside(const QString& key);

    // Finishes once every change made so far has been tried: true when all are on the disk, synced
    // (or the backend keeps nothing on a disk), false when one could not be written. Any thread.
    [[nodiscard]] virtual QFuture<bool> written();

    // What kept the defaults from their file: it could not be read (the run goes on with what is set
    // from now on, and the file, holding what the user set before, is never written over), or a
    // change could not be written (it is made again at the next change).
    enum class Trouble { unreadable, unwritten };
    // `tell` hears of the first trouble of each kind once, on the thread that made the defaults; one
    // met before it was given is told at once. Backends that keep nothing on a disk never tell.
    virtual void onTrouble(std::function<void(Trouble)> tell) { (void)tell; }

protected:
    [[nodiscard]] virtual QVariant stored(const QString& key) const = 0; // invalid when absent
    virtual void store(const QString& key, const QVariant& value) = 0;
    virtual void erase(const QString& key) = 0;
    // Stores the values in one write where the backend writes; one by one otherwise.
    virtual void storeAll(const QVariantMap& values);

private:
    [[nodiscard]] QVariant value(const QString& key) const;

    QVariantMap m_registered;
};
