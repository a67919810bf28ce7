/*
 * Keeps the update state in plain fields and emits the base class's signals when the test changes
 * or reports something. checkNow() only counts, so a result arrives only when the test sends one.
 */
#pragma once

#include "Platform/UpdateFramework.h"

// An update service the test drives: its state, its checks and the results it reports.
class FakeUpdateFramework final : public UpdateFramework {
public:
    bool checkable = false;
    std::optional<QDateTime> last;
    bool automatic = true;
    int checks = 0;

    bool canCheck() const override { return checkable; }
    std::optional<QDateTime> lastCheck() const override { return last; }
    bool automaticChecks() const override { return automatic; }
    void setAutomaticChecks(bool on) override { automatic = on; }
    void checkNow() override { ++checks; }

    void setCheckable(bool value)
    {
        // Stored before the signal, so a slot that calls canCheck() reads the new value.
        checkable = value;
        Q_EMIT canCheckChanged();
    }
    void checked(const QDateTime& when)
    {
        last = when;
        Q_EMIT lastCheckChanged();
    }
    void find(const QString& version) { Q_EMIT foundUpdate(version); }
    void findNothing() { Q_EMIT foundNoUpdate(); }
};
