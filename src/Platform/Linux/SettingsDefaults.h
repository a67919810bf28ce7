#pragma once

#include "Platform/Defaults.h"

#include <QSettings>

// The user's defaults in the desktop's settings file (QSettings, native format).
class SettingsDefaults final : public Defaults {
public:
    SettingsDefaults();
    explicit SettingsDefaults(const QString& fileName); // an ini file, for tests

protected:
    QVariant stored(const QString& key) const override;
    void store(const QString& key, const QVariant& value) override;
    void erase(const QString& key) override;

private:
    mutable QSettings m_settings;
};
