#pragma once

#include <QObject>
#include <QString>

#include <functional>

// What the monitor needs of the user's settings: whether an app is protected from being suggested
// for quitting, and word when the protected apps change. The settings store answers and announces;
// the monitor only reads.
class AppProtection final : public QObject {
    Q_OBJECT

public:
    using IsProtected = std::function<bool(const QString& bundleID)>;

    explicit AppProtection(IsProtected isProtected = {}, QObject* parent = nullptr);

    [[nodiscard]] bool isProtected(const QString& bundleID) const;

Q_SIGNALS:
    // Connect the settings store's own announcement here.
    void protectedAppsChanged();

private:
    IsProtected m_isProtected;
};
