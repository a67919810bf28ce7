/*
 * Keeps a local copy of three desktop preferences, filled over D-Bus and read back without any
 * call. The constructor subscribes to changes and then sends three asynchronous reads; replies and
 * change signals both end in apply(), which unwraps the value, stores it in the field its group
 * and key select, and emits reduceMotionChanged when the resulting answer differs. Until a value
 * arrives its field stays empty, and the getters answer from whatever is known so far.
 */
#include "Platform/Linux/Services/PortalDesktopSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
const QString windowManagerGroup = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString doubleClickKey = QStringLiteral("action-double-click-titlebar");

// Older portals wrap the value in one variant more than newer ones.
QVariant unwrapped(QVariant value)
{
    // Loops because the depth varies: uint 1 inside two variants and uint 1 inside none both come
    // out as uint 1, so apply() can test the plain type.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalDesktopSettings::PortalDesktopSettings(QObject* parent)
    : PortalDesktopSettings(QDBusConnection::sessionBus(), QStringLiteral("org.freedesktop.portal.Desktop"), parent)
{
}

PortalDesktopSettings::PortalDesktopSettings(const QDBusConnection& bus, const QString& service, QObject* parent)
    : DesktopSettings(parent)
    , m_bus(bus)
    , m_service(service)
{
    if (!m_bus.isConnected())
        return;
    // The slot is matched by its signature's names, so the variant type must be known before the
    // first change arrives.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before the reads are sent, so a change made while they are under way is not
    // missed.
    m_bus.connect(m_service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(appearanceGroup, reducedMotionKey);
    read(gnomeGroup, animationsKey);
    read(windowManagerGroup, doubleClickKey);
}

std::optional<QString> PortalDesktopSettings::doubleClickAction(const QString& desktopValue)
{
    if (desktopValue == QLatin1String("minimize"))
        return QStringLiteral("Minimize");
    if (desktopValue == QLatin1String("none"))
        return QStringLiteral("None");
    // Any other value, "toggle-maximize" for example, gives none and leaves the choice to the
    // caller.
    return std::nullopt;
}

bool PortalDesktopSettings::reduceMotion() const
{
    // A stored false also ends the search: with reduced-motion 0 and animations off, the answer is
    // false.
    if (m_reducedMotion)
        return *m_reducedMotion;
    return m_animationsEnabled && !*m_animationsEnabled;
}

std::optional<bool> PortalDesktopSettings::knownReduceMotion() const
{
    // Tells "nothing received yet" apart from a real false, which reduceMotion() alone cannot do.
    if (!m_reducedMotion && !m_animationsEnabled)
        return std::nullopt;
    return reduceMotion();
}

void PortalDesktopSettings::read(const QString& group, const QString& key)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, interface, QStringLiteral("Read"));
    message << group << key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, timeoutMs), this);
    // An error or time-out leaves the field as it was. With this object as context and parent, the
    // callback cannot run after its destruction.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError())
            apply(group, key, reply.value().variant());
        w->deleteLater();
    });
}

void PortalDesktopSettings::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    apply(group, key, value.variant());
}

void PortalDesktopSettings::apply(const QString& group, const QString& key, const QVariant& value)
{
    const QVariant plain = unwrapped(value);
    if (group == windowManagerGroup && key == doubleClickKey) {
        // A value that is not a string clears the earlier action instead of keeping a stale one.
        m_doubleClickAction = plain.userType() == QMetaType::QString ? doubleClickAction(plain.toString()) : std::nullopt;
        return;
    }
    // Compares the combined answer, not the field: animations turning off while reduced-motion is
    // stored changes nothing and emits nothing. Going from unknown to false is silent too.
    const bool before = reduceMotion();
    if (group == appearanceGroup && key == reducedMotionKey && plain.canConvert<uint>())
        m_reducedMotion = plain.toUInt() == 1; // 0: no preference, 1: reduced
    else if (group == gnomeGroup && key == animationsKey && plain.userType() == QMetaType::Bool)
        m_animationsEnabled = plain.toBool();
    else
        return;
    if (reduceMotion() != before)
        Q_EMIT reduceMotionChanged(reduceMotion());
}
