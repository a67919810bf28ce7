#pragma once

#include "TestPaths.h"
#include "Stores/Router.h"
#include "Clicks.h"
#include "Design/Theme.h"
#include "DiskRig.h"
#include "MotionSwitch.h"
#include "WidgetPictures.h"

#include <QDir>

#include <gtest/gtest.h>

// A disk store over a fake home holding old downloads, a cache folder and the Trash, with the
// helpers the disk screens' tests share: pictures saved under test-output/disk, clicks where the
// pointer would land.
class DiskScreensFixture : public ::testing::Test, protected DiskRig {
protected:
    MotionSwitch motion{false};
    Router router;

    void SetUp() override
    {
        files.map(UserFiles::Place::downloads, "/h/dl");
        files.map(UserFiles::Place::caches, "/h/.cache");
        files.folders[UserFiles::Place::trash] = {{"/h/T/files"}, {"/h/T/files"}};
    }

    void fill()
    {
        item(UserFiles::Place::downloads, "/h/dl/setup.dmg", 3'000'000'000);
        item(UserFiles::Place::downloads, "/h/dl/rapport.pdf", 40'000'000);
        item(UserFiles::Place::caches, "/h/.cache/org.example.App", 120'000'000);
        item(UserFiles::Place::trash, "/h/T/files/old.zip", 20'000'000);
    }

    void scanNow() { ASSERT_TRUE(scanned()); }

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

    // A press and release on the deepest widget at `at` (in `widget`'s coordinates; its centre
    // when none).
    static void click(QWidget* widget, QPoint at = QPoint(-1, -1)) { Clicks::clickChildAt(widget, at); }

    // Where a child's point lies in `top`.
    static QPoint in(QWidget* top, QWidget* child, QPointF point)
    {
        return child->mapTo(top, point.toPoint());
    }
};
