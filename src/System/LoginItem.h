#pragma once

#include "Platform/StartupItems.h"

// Makes the app itself open, or stop opening, when the user logs in, and says where that stands.
// Synchronous and short (a look at a file, one small write): settings and onboarding call it as it is,
// the startup store from its worker.
class LoginItem {
public:
    using Status = StartupItems::OwnStatus;

    explicit LoginItem(StartupItems& items)
        : m_items(items)
    {
    }

    [[nodiscard]] Status status() { return m_items.ownItemStatus(); }
    // The status that results; a failure leaves one console line and is judged by that status.
    Status set(bool enabled);

private:
    StartupItems& m_items;
};
