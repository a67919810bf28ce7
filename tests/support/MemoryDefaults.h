#pragma once

#include "Platform/Defaults.h"

// User defaults held in a map, for tests.
class MemoryDefaults final : public Defaults {
public:
    QVariantMap values;

protected:
    QVariant stored(const QString& key) const override { return values.value(key); }
    void store(const QString& key, const QVariant& value) override { values.insert(key, value); }
    void erase(const QString& key) override { values.remove(key); }
};
