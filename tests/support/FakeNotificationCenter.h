/*
 * Records what is posted, removed and opened, in call order, and answers permission questions with
 * futures that are already finished. Nothing reaches a desktop; a click happens only when the test
 * calls click().
 */
#pragma once

#include "Platform/NotificationCenter.h"

#include <vector>

// Notifications kept in lists; the permission is a field. Futures are already finished.
class FakeNotificationCenter final : public NotificationCenter {
public:
    struct Post {
        QString identifier;
        QString title;
        QString body;

        bool operator==(const Post&) const = default;
    };

    // Independent of grants: a request answers with grants and leaves status as it was.
    Authorization status = Authorization::allowed;
    bool grants = true;
    int requests = 0;
    std::vector<Post> posts;
    std::vector<QString> removed;
    bool settingsPage = false;
    std::vector<QString> settingsOpened; // the addresses asked for

    QFuture<Authorization> authorization() override { return QtFuture::makeReadyFuture(status); }
    QFuture<bool> requestAuthorization() override
    {
        ++requests;
        return QtFuture::makeReadyFuture(grants);
    }
    void post(const QString& identifier, const QString& title, const QString& body) override
    {
        posts.push_back({identifier, title, body});
    }
    // Only notes the identifier; a matching entry stays in posts.
    void remove(const QString& identifier) override { removed.push_back(identifier); }
    bool openSettings(const QString& address) override
    {
        // The address is kept even when settingsPage is false and the call reports failure.
        settingsOpened.push_back(address);
        return settingsPage;
    }

    void click(const QString& identifier) { Q_EMIT clicked(identifier); }
};
