#pragma once

#include "Stores/LightenSession.h"
#include "Stores/Router.h"
#include "Design/Theme.h"
#include "MonitorRig.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "ReliefRig.h"
#include "ShellPictures.h"
#include "TestPageHost.h"
#include "WidgetPictures.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <gtest/gtest.h>

// A relief session on fakes, with the router the pages set, and the helpers their tests share:
// pictures at 2x under test-output/relief, colours read where a child lies, presses at a point of a
// button as the pointer would land them.
class LightenPagesFixture : public ::testing::Test {
protected:
    MotionSwitch motion{false};
    ReliefRig rig;
    MonitorRig monitorRig{rig.clock};
    LightenSession session{monitorRig.monitor, rig.actions};
    Router router;

    static SystemSnapshot snapshot(std::vector<AppUsage> suggestions)
    {
        SystemSnapshot s;
        s.memoryUsed = 12 * 1'073'741'824ull;
        s.memoryTotal = 16 * 1'073'741'824ull;
        s.cpu = 40;
        s.suggestions = std::move(suggestions);
        return s;
    }

    // Lets the posted layout and deletion events land.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static QImage picture(TestPageHost& host, const char* name)
    {
        settle();
        const QImage image = host.picture();
        ShellPictures::save(image, QStringLiteral("relief"), QString::fromUtf8(name));
        return image;
    }

    // The colour at a point of `child`, in a picture of `root`.
    static QColor at(const QImage& image, const QWidget* child, const QWidget* root, QPointF point)
    {
        return PixelProbe::colorAt(image, QPointF(child->mapTo(root, QPoint(0, 0))) + point);
    }

    static void expectColor(const QColor& seen, const QColor& expected, const char* where, int tolerance = 8)
    {
        EXPECT_LE(WidgetPictures::distance(seen, expected), tolerance)
            << where << ": " << seen.name().toStdString() << " vs " << expected.name().toStdString();
    }

    // A press and release at a point of the button, as the pointer would land them.
    static bool clicks(QAbstractButton* button, QPoint point)
    {
        bool clicked = false;
        const auto connection = QObject::connect(button, &QAbstractButton::clicked, [&] { clicked = true; });
        const QPointF global = button->mapToGlobal(QPointF(point));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &press);
        QCoreApplication::sendEvent(button, &release);
        QObject::disconnect(connection);
        return clicked;
    }

    // Inside the capsule's left round end acts; the corner just outside it does nothing.
    static void expectCapsuleHits(QAbstractButton* button)
    {
        const int h = button->height();
        EXPECT_FALSE(clicks(button, QPoint(1, 1))) << button->text().toStdString() << ": outside the round end";
        EXPECT_TRUE(clicks(button, QPoint(h / 4, h / 2))) << button->text().toStdString() << ": inside the round end";
    }
};
