#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The windows a wlroots compositor (sway, labwc, Hyprland, wayfire, river) lists to any of its
// clients through its foreign-toplevel protocol: each one's app id (a Wayland app's own, or an
// Xwayland window's class) and whether it is the active one; closing one as its close button would,
// and activating it. The protocol names no process: an app's windows are those whose app id is its
// desktop entry's id or StartupWMClass. A connection of its own, read on a thread of its own; every
// call may come from any thread.
class WlrToplevels {
public:
    struct Toplevel {
        QString appID;
        bool active = false;
    };

    // Null where no compositor answers on the session's Wayland display or none offers the window
    // list. `changed` is called, on the reading thread, each time the active window may have changed.
    [[nodiscard]] static std::unique_ptr<WlrToplevels> connect(std::function<void()> changed);
    ~WlrToplevels();

    WlrToplevels(const WlrToplevels&) = delete;
    WlrToplevels& operator=(const WlrToplevels&) = delete;

    // The windows as last told, in the order they came.
    [[nodiscard]] std::vector<Toplevel> list() const;
    // Asks each window whose app id is one of these (letter case ignored) to close; how many were asked.
    int close(const QStringList& appIDs);
    // Brings the first window of these app ids forward; false when there is none.
    bool activate(const QStringList& appIDs);

    struct State;

private:
    explicit WlrToplevels(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};
