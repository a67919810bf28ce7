#pragma once

#include "TestPaths.h"
#include "FirstRunDone.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "SessionEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <signal.h>

// The real program on a desktop of the test's own: a session bus of its own, a fixture home whose
// first run is done, and the program's process, which ends with the test (sent `endSignal`, killed if
// it outlives 10 s). Its error output goes to the test's.
class ProgramOnDesktop {
public:
    explicit ProgramOnDesktop(const PrivateDesktop& desktop, int endSignal = SIGTERM)
        : m_desktop(desktop)
        , m_endSignal(endSignal)
    {
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~ProgramOnDesktop()
    {
        if (app.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(app.processId()), m_endSignal);
        if (!app.waitForFinished(10000)) {
            app.kill();
            app.waitForFinished();
        }
    }
    ProgramOnDesktop(const ProgramOnDesktop&) = delete;
    ProgramOnDesktop& operator=(const ProgramOnDesktop&) = delete;

    // A fatal failure when the desktop or the bus is missing, for the fixture's SetUp.
    void checkReady() const
    {
        ASSERT_TRUE(m_desktop.isReady()) << m_desktop.failure().toStdString();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
    }

    [[nodiscard]] QProcessEnvironment environment() const
    {
        return sessionEnvironment(m_desktop, bus.address(), home);
    }

    // Starts the program in `process` on the desktop, the bus and the home.
    void start(QProcess& process) const
    {
        markFirstRunDone(home.filePath("config"));
        process.setProcessEnvironment(environment());
        process.start(SORVEL_APP, {});
    }

    // The main window, at its 1240 × 860.
    [[nodiscard]] std::optional<PrivateDesktop::Window> mainWindow() const
    {
        return m_desktop.visibleWindow("Sorvel", [](QRect r) { return r.size() == QSize(1240, 860); });
    }
    // The status icon docked in the tray.
    [[nodiscard]] std::optional<PrivateDesktop::Window> trayIcon() const
    {
        return m_desktop.visibleWindow("sorvel", [](QRect r) { return r.width() > 8 && r.width() <= 48 && r.height() <= 48; }, true);
    }

    PrivateBus bus;
    QTemporaryDir home;
    QProcess app;

private:
    const PrivateDesktop& m_desktop;
    int m_endSignal;
};
