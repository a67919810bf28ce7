#pragma once

#include <QString>

#include <optional>

// Scripts sent to other apps in the language the core writes them in (AppleScript), and the user's
// permission for this program to drive an app that way. Every call may block for seconds: workers
// only.
class Scripting {
public:
    enum class Permission { granted, denied, notDetermined, unavailable };

    virtual ~Scripting() = default;

    // The script's output; none when it could not run, failed, or ran past 12 s (then stopped).
    [[nodiscard]] virtual std::optional<QString> run(const QString& script) = 0;
    // This program's permission over the app with that identifier; `ask` lets the system ask the user.
    [[nodiscard]] virtual Permission permission(const QString& bundleID, bool ask) = 0;
    // Opens the system's page where the user grants that permission; false when there is none.
    virtual bool openAutomationSettings() = 0;
};
