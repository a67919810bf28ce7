#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

class QSocketNotifier;
class X11Connection;

// Tells when the window manager names another active window (_NET_ACTIVE_WINDOW on the root
// window). Watches on a connection of its own, opened on a worker from construction; main thread.
class X11ActiveWindowWatch final : public QObject {
    Q_OBJECT

public:
    // display: the X display to use; empty for the one the environment names.
    explicit X11ActiveWindowWatch(const QByteArray& display, QObject* parent = nullptr);
    ~X11ActiveWindowWatch() override;

    // False until the connection is open, and when there is no X server to watch, or it went away.
    [[nodiscard]] bool watching() const { return m_x != nullptr; }

Q_SIGNALS:
    void activeWindowChanged();

private:
    void readEvents();

    std::unique_ptr<X11Connection> m_x;
    QSocketNotifier* m_notifier = nullptr;
};
