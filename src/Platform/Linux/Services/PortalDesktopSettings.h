#pragma once

#include "Platform/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>

#include <optional>

// The desktop's preferences through the settings portal (org.freedesktop.portal.Settings on the
// session bus). The freedesktop "reduced-motion" appearance key wins when the desktop publishes it;
// otherwise the GNOME "enable-animations" key decides; without either the answer is false. The title
// bar's double click comes from the GNOME window-manager key. Reads
// are asynchronous and bounded, so a missing or silent portal never holds the main thread.
class PortalDesktopSettings final : public DesktopSettings {
    Q_OBJECT

public:
    static constexpr int timeoutMs = 500;

    explicit PortalDesktopSettings(QObject* parent = nullptr);
    // bus and service: where the portal is looked for (tests run their own).
    PortalDesktopSettings(const QDBusConnection& bus, const QString& service, QObject* parent = nullptr);

    bool reduceMotion() const override;
    std::optional<bool> knownReduceMotion() const override;
    std::optional<QString> titleBarDoubleClickAction() const override { return m_doubleClickAction; }

    // The desktop's title-bar double-click setting in the core's words.
    [[nodiscard]] static std::optional<QString> doubleClickAction(const QString& desktopValue);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection m_bus;
    QString m_service;
    std::optional<bool> m_reducedMotion;    // the freedesktop appearance key
    std::optional<bool> m_animationsEnabled; // the GNOME interface key
    std::optional<QString> m_doubleClickAction;
};
