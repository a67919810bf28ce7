#include "Platform/WindowSurface.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// The pages are made present by the kernel in one call on a thread of their own, waited for at the
// window's first exposure, before the paint that writes into them. A window gone before its exposure
// takes its memory with it; the call then stops at the first page it no longer finds.
class SurfaceFill final : public QObject {
public:
    SurfaceFill(QWindow& window, void* begin, size_t length)
        : QObject(&window)
        , m_fill([begin, length] { (void)::madvise(begin, length, MADV_POPULATE_WRITE); })
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            watched->removeEventFilter(this);
            m_fill.join();
            deleteLater();
        }
        return false;
    }

private:
    std::jthread m_fill;
};

} // namespace

void WindowSurface::prepare(QWindow& window, QBackingStore& store, QSize size)
{
    // Only where the backing store holds its image from the moment it is sized (X11, and off any
    // screen). On Wayland the image is a buffer the first paint takes from the compositor's pool:
    // asked for before that paint, Qt reads a buffer that does not exist yet and the process dies.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen"))
        return;
    store.resize(size);
    QPaintDevice* device = store.paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    if (image->isNull())
        return;
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<quintptr>(image->constBits());
    const quintptr begin = first & ~(page - 1);
    const quintptr end = first + quintptr(image->sizeInBytes());
    new SurfaceFill(window, reinterpret_cast<void*>(begin), size_t(end - begin));
}
