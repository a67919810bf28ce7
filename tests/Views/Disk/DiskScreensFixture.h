#pragma once

#include "Actions/DiskStore.h"
#include "Actions/HistoryStore.h"
#include "Design/Theme.h"
#include "App/Router.h"
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "FakeTrash.h"
#include "FakeUserFiles.h"
#include "MotionSwitch.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>

#include <gtest/gtest.h>

// A disk store over a fake home holding old downloads, a cache folder and the Trash, with the
// helpers the disk screens' tests share: pictures saved under test-output/disk, clicks where the
// pointer would land.
class DiskScreensFixture : public ::testing::Test {
protected:
    MotionSwitch motion{false};
    FakeClock clock;
    FakeTimers timers{clock};
    FakeUserFiles files;
    FakeTrash trash;
    FakeApps apps;
    TempAppFiles appFiles;
    HistoryStore history{appFiles, clock, false};
    DiskStore store{files, trash, apps, clock, timers, history};
    Router router;

    void SetUp() override
    {
        files.map("Downloads", "/h/dl");
        files.map("Library/Caches", "/h/.cache");
        files.folders[".Trash"] = {{"/h/T/files"}, {"/h/T/files"}};
    }

    void item(const QString& listing, const QString& path, int64_t size)
    {
        UserFiles::Entry e;
        e.path = path;
        e.allocated = size;
        e.isRegular = true;
        e.added = e.modified = clock.now().addDays(-400);
        files.add(listing, e);
    }

    void fill()
    {
        item("Downloads", "/h/dl/setup.dmg", 3'000'000'000);
        item("Downloads", "/h/dl/rapport.pdf", 40'000'000);
        item("Library/Caches", "/h/.cache/org.example.App", 120'000'000);
        item(".Trash", "/h/T/files/old.zip", 20'000'000);
    }

    void scanNow()
    {
        store.scan();
        ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));
    }

    static QImage picture(QWidget& view, QSize size, const QString& name)
    {
        view.resize(size);
        view.show();
        waitUntil([] { return false; }, 50);
        const QImage image = WidgetPictures::render(view, Theme::background, size);
        const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT "/disk");
        QDir().mkpath(folder);
        image.save(folder + "/" + name + ".png");
        return image;
    }

    // A press and release on the deepest widget at `at` (in `widget`'s coordinates).
    static void click(QWidget* widget, QPoint at = {})
    {
        const QPoint point = at.isNull() ? widget->rect().center() : at;
        QWidget* target = widget->childAt(point);
        if (!target)
            target = widget;
        const QPointF local = target->mapFrom(widget, point);
        const QPointF global = target->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    }

    // Where a child's point lies in `top`.
    static QPoint in(QWidget* top, QWidget* child, QPointF point)
    {
        return child->mapTo(top, point.toPoint());
    }
};
