#pragma once

#include <QFuture>
#include <QString>

// The system's settings pages, named by the addresses the core knows them by.
class SystemSettings {
public:
    virtual ~SystemSettings() = default;

    // Whether a page answers to the address on this desktop. Answers at once.
    [[nodiscard]] virtual bool canOpen(const QString& address) const = 0;
    // Shows the page; true once it opened. Finishes on the main thread.
    [[nodiscard]] virtual QFuture<bool> open(const QString& address) = 0;
};
