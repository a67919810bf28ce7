#pragma once

#include <QObject>

#include <memory>

// One running copy of the app per session: the first launch owns the app's name, a later launch
// asks that one to come forward and ends.
class AppInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        first,  // this copy owns the name and hears later launches
        second, // another copy owns it
        alone,  // there is no session to share: every launch runs on its own
    };

    using QObject::QObject;

    [[nodiscard]] virtual Role claim() = 0;
    // Asks the first copy to come forward; false when it did not answer in time.
    [[nodiscard]] virtual bool activateFirst() = 0;

    // This session's, under the app's own name.
    [[nodiscard]] static std::unique_ptr<AppInstance> forSession();

Q_SIGNALS:
    // A later launch asked this copy to come forward.
    void activated();
};
