#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Asks an app that is a GApplication on the session bus to run its own "quit" action, as its menu's
// Quit would: no window is needed, and the app asks about unsaved work itself. The app is found by
// its desktop-file id: the bus name a single-copy app owns, else the object path named after the id
// on a connection of one of its processes (an app that runs one copy per launch owns no name). A
// connection is asked only when the process behind it is one of the app's: any program may own any
// name. Every call is asynchronous and bounded; answers come back on the main thread.
class GApplicationQuit final : public QObject {
    Q_OBJECT

public:
    explicit GApplicationQuit(const QDBusConnection& bus, QObject* parent = nullptr);

    // `done(true)` once the app ran its quit action; false when none of these processes is a
    // GApplication of that id with an enabled quit action, or none answered in time. `done` is
    // called once, on a later turn, while this object lives.
    void ask(const QString& appID, const std::vector<int32_t>& pids, std::function<void(bool)> done);

    // The object path a GApplication of that id exports.
    [[nodiscard]] static QString objectPath(const QString& appID);
    // Whether the id can be a bus name at all: GApplication ids are well-known bus names.
    [[nodiscard]] static bool isApplicationID(const QString& appID);

private:
    struct Request;

    void askOwner(const std::shared_ptr<Request>& request);
    void scanConnections(const std::shared_ptr<Request>& request);
    void tryNext(const std::shared_ptr<Request>& request);
    void tryAction(const std::shared_ptr<Request>& request, const QString& connection);
    void call(const QString& service, const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments, std::function<void(const QDBusMessage&)> answer);

    QDBusConnection m_bus;
};
