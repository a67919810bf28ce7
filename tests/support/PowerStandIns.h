#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QVariantMap>

#include <vector>

// logind's session and the power-profiles daemon as far as Sorvel reaches them, served on a test's
// own bus: SetBrightness writes the level into a backlight folder of the test's (a copy of a
// fixture), the profile daemon answers Get and Set of ActiveProfile in one of four ways. Every call
// is recorded, in the form "member arg arg ...".
class PowerStandIns final : public QDBusVirtualObject {
public:
    // How the profile daemon takes a Set.
    enum class Profiles { accept, refuse, stall, acceptWithoutChange };

    static constexpr const char* loginName = "org.freedesktop.login1";
    static constexpr const char* sessionPath = "/org/freedesktop/login1/session/auto";
    static constexpr const char* newProfilesName = "org.freedesktop.UPower.PowerProfiles";
    static constexpr const char* newProfilesPath = "/org/freedesktop/UPower/PowerProfiles";
    static constexpr const char* oldProfilesName = "net.hadess.PowerProfiles";
    static constexpr const char* oldProfilesPath = "/net/hadess/PowerProfiles";

    // `backlights`: the class/backlight folder whose files SetBrightness writes; empty: refuse it.
    explicit PowerStandIns(QString backlights = {})
        : m_backlights(std::move(backlights))
    {
        qDBusRegisterMetaType<QList<QVariantMap>>();
    }

    // Serves the session and the daemon under the newer name (`newName`) or the older one.
    bool serve(QDBusConnection& connection, bool newName = true)
    {
        return connection.registerVirtualObject(QLatin1String(sessionPath), this)
            && connection.registerVirtualObject(QLatin1String(newName ? newProfilesPath : oldProfilesPath), this)
            && connection.registerService(QLatin1String(loginName))
            && connection.registerService(QLatin1String(newName ? newProfilesName : oldProfilesName));
    }

    void setProfiles(Profiles behaviour)
    {
        QMutexLocker lock(&m_mutex);
        m_profiles = behaviour;
    }
    void setActive(const QString& profile)
    {
        QMutexLocker lock(&m_mutex);
        m_active = profile;
    }
    [[nodiscard]] QString active() const
    {
        QMutexLocker lock(&m_mutex);
        return m_active;
    }
    [[nodiscard]] std::vector<QString> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QMutexLocker lock(&m_mutex);
        const QList<QVariant> args = message.arguments();
        if (message.member() == QLatin1String("SetBrightness") && args.size() == 3) {
            const QString device = args[1].toString();
            const uint level = args[2].toUInt();
            m_calls.push_back(QStringLiteral("SetBrightness %1 %2 %3").arg(args[0].toString(), device).arg(level));
            QFile file(m_backlights + QLatin1Char('/') + device + QStringLiteral("/brightness"));
            if (m_backlights.isEmpty() || device.contains(QLatin1Char('/')) || !file.exists()
                || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                         QStringLiteral("no session")));
                return true;
            }
            file.write(QByteArray::number(level) + '\n');
            file.close(); // on disk before the caller reads it back
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("Get") && args.size() == 2) {
            const QString property = args[1].toString();
            m_calls.push_back(QStringLiteral("Get ") + property);
            QVariant value;
            if (property == QLatin1String("ActiveProfile"))
                value = m_active;
            else if (property == QLatin1String("Profiles"))
                value = QVariant::fromValue(QList<QVariantMap>{{{"Profile", "power-saver"}, {"Driver", "placeholder"}},
                                                               {{"Profile", "balanced"}, {"Driver", "placeholder"}},
                                                               {{"Profile", "performance"}, {"Driver", "placeholder"}}});
            else
                return false;
            QDBusMessage reply = message.createReply();
            reply << QVariant::fromValue(QDBusVariant(value));
            connection.send(reply);
            return true;
        }
        if (message.member() == QLatin1String("Set") && args.size() == 3) {
            const QString profile = args[2].value<QDBusVariant>().variant().toString();
            m_calls.push_back(QStringLiteral("Set %1 %2").arg(args[1].toString(), profile));
            switch (m_profiles) {
            case Profiles::accept:
                m_active = profile;
                connection.send(message.createReply());
                break;
            case Profiles::acceptWithoutChange: connection.send(message.createReply()); break;
            case Profiles::refuse:
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                         QStringLiteral("not authorised")));
                break;
            case Profiles::stall: break; // no answer: the caller's bound ends the wait
            }
            return true;
        }
        return false;
    }

private:
    mutable QMutex m_mutex;
    QString m_backlights;
    Profiles m_profiles = Profiles::accept;
    QString m_active = QStringLiteral("balanced");
    std::vector<QString> m_calls;
};
