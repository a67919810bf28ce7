#include "Platform/Linux/Apps/GApplicationQuit.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// How long one call to the bus or to the app may take: an app that does not answer in that time is
// closed another way. A GTK app on a loaded machine (when relief is asked for) can take seconds to
// answer a call that an idle one answers at once.
constexpr int callTimeoutMs = 10000;

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString busInterface = QStringLiteral("org.freedesktop.DBus");
const QString quitAction = QStringLiteral("quit");

} // namespace

struct GApplicationQuit::Request {
    QString appID;
    std::vector<int32_t> pids;
    std::function<void(bool)> done;
    QStringList connections; // of the app's processes, still to try
    int waiting = 0;         // pid lookups not answered yet

    [[nodiscard]] bool owns(int32_t pid) const { return std::find(pids.begin(), pids.end(), pid) != pids.end(); }
    void finish(bool quit)
    {
        if (done)
            std::exchange(done, nullptr)(quit);
    }
};

GApplicationQuit::GApplicationQuit(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
}

QString GApplicationQuit::objectPath(const QString& appID)
{
    // As GLib derives it: '.' separates elements, '-' becomes '_', an element may not start with a digit.
    QString path;
    for (QString element : appID.split(u'.')) {
        element.replace(u'-', u'_');
        if (!element.isEmpty() && element.front().isDigit())
            element.prepend(u'_');
        path += u'/' + element;
    }
    return path;
}

bool GApplicationQuit::isApplicationID(const QString& appID)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    return appID.size() <= 255 && valid.match(appID).hasMatch();
}

void GApplicationQuit::ask(const QString& appID, const std::vector<int32_t>& pids, std::function<void(bool)> done)
{
    auto request = std::make_shared<Request>();
    request->appID = appID;
    request->pids = pids;
    request->done = std::move(done);
    if (!isApplicationID(appID) || pids.empty() || !m_bus.isConnected()) {
        QMetaObject::invokeMethod(this, [request] { request->finish(false); }, Qt::QueuedConnection);
        return;
    }
    askOwner(request);
}

void GApplicationQuit::call(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& arguments,
                            std::function<void(const QDBusMessage&)> answer)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [answer = std::move(answer)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        answer(w->reply());
    });
}

void GApplicationQuit::askOwner(const std::shared_ptr<Request>& request)
{
    // A single-copy app owns its id: the unique name behind it is the connection asked, so the name
    // cannot change hands between the check of its process and the call.
    call(busService, busPath, busInterface, QStringLiteral("GetNameOwner"), {request->appID},
         [this, request](const QDBusMessage& owner) {
             if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty()) {
                 scanConnections(request);
                 return;
             }
             const QString unique = owner.arguments().constFirst().toString();
             call(busService, busPath, busInterface, QStringLiteral("GetConnectionUnixProcessID"), {unique},
                  [this, request, unique](const QDBusMessage& pid) {
                      if (pid.type() == QDBusMessage::ReplyMessage && !pid.arguments().isEmpty()
                          && request->owns(int32_t(pid.arguments().constFirst().toUInt()))) {
                          request->connections = {unique};
                          tryNext(request);
                      } else {
                          // The name is another program's: it is never asked.
                          scanConnections(request);
                      }
                  });
         });
}

void GApplicationQuit::scanConnections(const std::shared_ptr<Request>& request)
{
    // An app that runs one copy per launch owns no name; its connection exports the same object.
    call(busService, busPath, busInterface, QStringLiteral("ListNames"), {}, [this, request](const QDBusMessage& names) {
        if (names.type() != QDBusMessage::ReplyMessage || names.arguments().isEmpty()) {
            request->finish(false);
            return;
        }
        QStringList unique;
        for (const QString& name : names.arguments().constFirst().toStringList()) {
            if (name.startsWith(u':') && name != m_bus.baseService())
                unique.append(name);
        }
        request->waiting = int(unique.size());
        if (unique.isEmpty()) {
            request->finish(false);
            return;
        }
        for (const QString& name : std::as_const(unique)) {
            call(busService, busPath, busInterface, QStringLiteral("GetConnectionUnixProcessID"), {name},
                 [this, request, name](const QDBusMessage& pid) {
                     if (pid.type() == QDBusMessage::ReplyMessage && !pid.arguments().isEmpty()
                         && request->owns(int32_t(pid.arguments().constFirst().toUInt())))
                         request->connections.append(name);
                     if (--request->waiting == 0)
                         tryNext(request);
                 });
        }
    });
}

void GApplicationQuit::tryNext(const std::shared_ptr<Request>& request)
{
    if (request->connections.isEmpty()) {
        request->finish(false);
        return;
    }
    tryAction(request, request->connections.takeFirst());
}

void GApplicationQuit::tryAction(const std::shared_ptr<Request>& request, const QString& connection)
{
    const QString path = objectPath(request->appID);
    // Asked first whether the action is there and enabled: activating one that is not does nothing
    // an answer would tell.
    call(connection, path, QStringLiteral("org.gtk.Actions"), QStringLiteral("Describe"), {quitAction},
         [this, request, connection, path](const QDBusMessage& description) {
             const QVariantList values = description.arguments();
             bool enabled = false;
             if (description.type() == QDBusMessage::ReplyMessage && !values.isEmpty()) {
                 const QDBusArgument argument = values.constFirst().value<QDBusArgument>();
                 argument.beginStructure();
                 argument >> enabled;
                 argument.endStructure();
             }
             if (!enabled) {
                 tryNext(request);
                 return;
             }
             call(connection, path, QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"),
                  {quitAction, QVariant::fromValue(QVariantList()), QVariant::fromValue(QVariantMap())},
                  [this, request, connection](const QDBusMessage& activated) {
                      if (activated.type() == QDBusMessage::ReplyMessage) {
                          request->finish(true);
                          return;
                      }
                      // An app may end before it answers: its connection gone, the quit took.
                      call(busService, busPath, busInterface, QStringLiteral("NameHasOwner"), {connection},
                           [this, request](const QDBusMessage& owned) {
                               if (owned.type() == QDBusMessage::ReplyMessage && !owned.arguments().isEmpty()
                                   && !owned.arguments().constFirst().toBool())
                                   request->finish(true);
                               else
                                   tryNext(request);
                           });
                  });
         });
}
