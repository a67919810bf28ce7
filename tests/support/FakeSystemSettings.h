#pragma once

#include "Platform/SystemSettings.h"

#include <QStringList>

// Settings pages from a list of the addresses that open; the pages asked for are kept.
class FakeSystemSettings final : public SystemSettings {
public:
    QStringList pages;
    QStringList opened;

    bool canOpen(const QString& address) const override { return pages.contains(address); }
    QFuture<bool> open(const QString& address) override
    {
        opened.append(address);
        return QtFuture::makeReadyFuture(pages.contains(address));
    }
};
