#include "Platform/WindowSurface.h"
#include "WaitUntil.h"

#include <QBackingStore>
#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// How many of the pages under the window's paint memory are in memory now.
struct Residency {
    size_t present = 0;
    size_t pages = 0;
};

Residency residencyOf(const QImage& image)
{
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<quintptr>(image.constBits());
    const quintptr begin = first & ~(page - 1);
    const quintptr end = first + quintptr(image.sizeInBytes());
    std::vector<unsigned char> map((end - begin + page - 1) / page);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, map.data()) != 0)
        return {};
    Residency r{0, map.size()};
    for (const unsigned char m : map)
        r.present += m & 1;
    return r;
}

// A window made on the window system but not shown yet: nothing has painted into it.
std::unique_ptr<QWidget> madeWindow(QSize size)
{
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    window->winId();
    return window;
}

} // namespace

// Before anything is painted, the paint memory of a large window comes into memory on its own; the
// window then shows and paints into that very memory.
TEST(LinuxWindowSurfaceTest, ThePaintMemoryIsMadePresentBeforeTheFirstPaint)
{
    const auto window = madeWindow(QSize(2400, 1600));
    QBackingStore* store = window->backingStore();
    ASSERT_NE(store, nullptr);
    WindowSurface::prepare(*window->windowHandle(), *store, window->size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), window->size() * window->devicePixelRatio());
    Residency r;
    const QDeadlineTimer bound(10000);
    while ((r = residencyOf(*image)).present < r.pages && !bound.hasExpired())
        QThread::msleep(5);
    EXPECT_GT(r.pages, 0u);
    EXPECT_EQ(r.present, r.pages);

    // The first frame is painted into that very memory: the store was made at the size Qt paints at.
    const uchar* prepared = image->constBits();
    QPalette ground = window->palette();
    ground.setColor(QPalette::Window, QColor(0x20, 0x80, 0xc0));
    window->setPalette(ground);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->windowHandle()->isExposed(); }));
    QCoreApplication::processEvents();
    const auto* painted = dynamic_cast<const QImage*>(store->paintDevice());
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->constBits(), prepared);
    EXPECT_EQ(painted->pixelColor(1200, 800), QColor(0x20, 0x80, 0xc0));
}

// A window closed or gone before its first exposure leaves nothing waiting and nothing to crash.
TEST(LinuxWindowSurfaceTest, AWindowGoneBeforeItsExposureEndsCleanly)
{
    for (const bool close : {true, false}) {
        auto window = madeWindow(QSize(1600, 1000));
        WindowSurface::prepare(*window->windowHandle(), *window->backingStore(), window->size());
        if (close)
            window->close();
        window.reset();
    }
    SUCCEED();
}
