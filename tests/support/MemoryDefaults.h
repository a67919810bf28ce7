#pragma once

#include "Platform/Defaults.h"

#include <QFuture>

// User defaults held in a map, for tests.
class MemoryDefaults final : public Defaults {
public:
    QVariantMap values;
    bool unwritable = false; // a full or read-only disk: the records never reach it

    QFuture<bool> written() override { return QtFuture::makeReadyFuture(!unwritable); }

protected:
    QVariant stored(const QString& key) const override { return values.value(key); }
    void store(const QString& key, const QVariant& value) override { values.insert(key, value); }
    void erase(const QString& key) override { values.remove(key); }
};
