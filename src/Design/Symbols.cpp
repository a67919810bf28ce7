/*
 * Turns a symbol name into a tinted picture of its icon and draws it. paint() asks pixmap() for
 * the image at the device's ratio; pixmap() looks in the cache, then takes what prepare() had
 * drawn ahead, and only then renders the SVG itself. Both functions must build the same key from
 * the same arguments, or the picture made ahead is not found. The work handed to the pool is
 * made() alone, which touches neither the cache nor the job list.
 */
#include "Design/Symbols.h"

#include "Design/Assets.h"
#include "Design/MadeAhead.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <optional>

namespace Symbols {
namespace {

// Two names may share an icon: "bolt" and "bolt.fill" both give "lightning", and the folder chosen
// by weightFolder() tells them apart.
const QList<Entry> entries = {
    {"app.dashed", "selection"},
    {"arrow.clockwise", "arrow-clockwise"},
    {"arrow.down", "arrow-down"},
    {"arrow.down.circle", "arrow-circle-down"},
    {"arrow.left", "arrow-left"},
    {"arrow.triangle.2.circlepath", "arrows-clockwise"},
    {"arrow.up", "arrow-up"},
    {"arrow.uturn.backward", "arrow-u-up-left"},
    {"battery.100", "battery-full"},
    {"battery.75", "battery-high"},
    {"bell", "bell"},
    {"bell.badge", "bell-ringing"},
    {"bolt", "lightning"},
    {"bolt.fill", "lightning"},
    {"checkmark", "check"},
    {"checkmark.shield", "shield-check"},
    {"chevron.down", "caret-down"},
    {"chevron.left", "caret-left"},
    {"chevron.right", "caret-right"},
    {"chevron.up", "caret-up"},
    {"clock.arrow.circlepath", "clock-counter-clockwise"},
    {"cpu", "cpu"},
    {"desktopcomputer", "desktop"},
    {"exclamationmark", "exclamation-mark"},
    {"folder", "folder"},
    {"gearshape.2", "gear"},
    {"hand.raised", "hand-palm"},
    {"heart.fill", "heart"},
    {"heart.text.square", "heartbeat"},
    {"hourglass", "hourglass"},
    {"house", "house"},
    {"internaldrive", "hard-drive"},
    {"iphone", "device-mobile"},
    {"laptopcomputer", "laptop"},
    {"leaf", "leaf"},
    {"lightbulb", "lightbulb"},
    {"lock", "lock"},
    {"lock.shield", "lock-key"},
    {"macwindow", "app-window"},
    {"magnifyingglass", "magnifying-glass"},
    {"memorychip", "memory"},
    {"menubar.rectangle", "browser"},
    {"minus", "minus"},
    {"moon", "moon"},
    {"moon.zzz.fill", "moon-stars"},
    {"paperclip", "paperclip"},
    {"pause", "pause"},
    {"pause.circle", "pause-circle"},
    {"pause.fill", "pause"},
    {"percent", "percent"},
    {"person.crop.circle.badge.checkmark", "user-circle-check"},
    {"photo.on.rectangle", "images"},
    {"play", "play"},
    {"plus", "plus"},
    {"power", "power"},
    {"powerplug", "plug"},
    {"shippingbox", "package"},
    {"slider.horizontal.3", "sliders-horizontal"},
    {"snowflake", "snowflake"},
    {"sparkles", "sparkle"},
    {"speedometer", "speedometer"},
    {"square.grid.3x3", "grid-nine"},
    {"square.stack", "cards"},
    {"stethoscope", "stethoscope"},
    {"sun.min", "sun-dim"},
    {"thermometer", "thermometer"},
    {"tortoise", "person-simple-walk"},
    {"tortoise.fill", "person-simple-walk"},
    {"trash", "trash"},
    {"video", "video-camera"},
    {"wand.and.stars", "magic-wand"},
    {"waveform.path.ecg", "pulse"},
    {"wifi.slash", "wifi-slash"},
    {"xmark", "x"},
    {"xmark.circle", "x-circle"},
};

// An exact, case-sensitive match. The pointer leads into the constant list, so it stays good for
// as long as the program runs.
const Entry* find(const QString& name)
{
    for (const Entry& entry : entries)
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

// Gives the folder, which is also the file suffix except for "regular". The ".fill" ending is
// tested first, so a filled symbol ignores the weight. Otherwise each bound belongs to the heavier
// side: Light itself gives "light", Medium gives "regular", and DemiBold and above give "bold".
QString weightFolder(const QString& name, int weight)
{
    if (name.endsWith(QLatin1String(".fill")))
        return QStringLiteral("fill");
    if (weight < QFont::Light)
        return QStringLiteral("thin");
    if (weight < QFont::Normal)
        return QStringLiteral("light");
    if (weight < QFont::DemiBold)
        return QStringLiteral("regular");
    return QStringLiteral("bold");
}

QImage tinted(const QString& path, int side, const QColor& color)
{
    QSvgRenderer renderer(path);
    // A file that exists but does not parse gives a null image, not an empty optional, so pixmap()
    // caches it and the file is not parsed again at each paint.
    if (!renderer.isValid())
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // SourceIn keeps the alpha already drawn and replaces its colour, so the icon's own colours do
    // not matter and its smoothed edges stay smooth. The image must start transparent, or the
    // whole square would be filled.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

// None when there is no such file: that is asked again at the next paint, not kept.
std::optional<QImage> made(const QString& path, int side, const QColor& color)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    return tinted(path, side, color);
}

// The side in device pixels: size 10 at ratio 2 gives 10 * 1.2 * 2 = 24. At least 1, because an
// image with no side is null and cannot be painted on.
int sideOf(qreal size, qreal dpr)
{
    return std::max(1, int(std::lround(box(size) * dpr)));
}

// The ratio is in the key beside the side because the cached pixmap carries it: size 10 at ratio 2
// and size 20 at ratio 1 both have side 24, yet cover 12 and 24 points. The colour counts at 8
// bits a channel, alpha included.
QString keyOf(const QString& name, int side, const QColor& color, int weight, qreal dpr)
{
    return name + QLatin1Char('|') + QString::number(weight) + QLatin1Char('|') + QString::number(side)
        + QLatin1Char('|') + QString::number(color.rgba(), 16) + QLatin1Char('|') + QString::number(dpr);
}

// Both on the main thread only; the pool makes images, the main thread the pixmaps.
QHash<QString, QPixmap>& cache()
{
    static QHash<QString, QPixmap> pixmaps;
    return pixmaps;
}

// Asked for and never painted past the bound: let go.
MadeAhead<QString, std::optional<QImage>>& ahead()
{
    static MadeAhead<QString, std::optional<QImage>> jobs(32);
    return jobs;
}

} // namespace

const QList<Entry>& table()
{
    return entries;
}

QStringList names()
{
    QStringList list;
    for (const Entry& entry : entries)
        list << QLatin1String(entry.name);
    return list;
}

bool contains(const QString& name)
{
    return find(name) != nullptr;
}

QString iconRoot()
{
    return Assets::root() + QStringLiteral("/@phosphor-icons/core/assets");
}

QString svgPath(const QString& name, int weight)
{
    const Entry* entry = find(name);
    if (!entry)
        return {};
    const QString folder = weightFolder(name, weight);
    // "bolt" at Normal gives "regular/lightning.svg", while "bolt.fill" gives
    // "fill/lightning-fill.svg".
    const QString suffix = folder == QLatin1String("regular") ? QString() : QLatin1Char('-') + folder;
    return iconRoot() + QLatin1Char('/') + folder + QLatin1Char('/') + QLatin1String(entry->icon) + suffix
        + QStringLiteral(".svg");
}

qreal box(qreal size)
{
    return size * 1.2;
}

QPixmap pixmap(const QString& name, qreal size, const QColor& color, int weight, qreal dpr)
{
    // Looked up before any path is built or file asked about: a symbol is painted at every repaint
    // of whatever shows it.
    const int side = sideOf(size, dpr);
    const QString key = keyOf(name, side, color, weight, dpr);
    if (const auto hit = cache().constFind(key); hit != cache().constEnd())
        return *hit;
    // Two levels of optional: the outer one is empty when there was no picture to take, and then
    // it is drawn here; the inner one is empty when the job found no file. In that second case the
    // file is not looked for again in this call.
    std::optional<std::optional<QImage>> drawn = ahead().take(key);
    const std::optional<QImage> image = drawn ? std::move(*drawn) : made(svgPath(name, weight), side, color);
    if (!image)
        return {};
    // All entries go at once, when a miss finds more than 1024 of them. Pixmaps already handed out
    // share their data by reference count and stay valid.
    if (cache().size() > 1024) // colours and sizes are few; this only bounds a runaway caller
        cache().clear();
    QPixmap result = QPixmap::fromImage(*image);
    result.setDevicePixelRatio(dpr);
    cache().insert(key, result);
    return result;
}

void prepare(const QString& name, qreal size, const QColor& color, int weight, qreal dpr)
{
    const int side = sideOf(size, dpr);
    const QString key = keyOf(name, side, color, weight, dpr);
    // A picture already cached or already asked for is not started twice, so calling this
    // repeatedly is cheap.
    if (cache().contains(key) || ahead().contains(key))
        return;
    // The path is built here and everything is captured by value, since the job may run after the
    // caller's arguments are gone.
    ahead().start(key, [path = svgPath(name, weight), side, color] { return made(path, side, color); });
}

void paint(QPainter& painter, const QRectF& frame, const QString& name, qreal size, const QColor& color, int weight)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap image = pixmap(name, size, color, weight, dpr);
    if (image.isNull())
        return;
    const qreal side = box(size);
    // The target keeps the unrounded side: size 17 at ratio 1 has a 20 pixel image drawn over 20.4
    // points, which is why smooth scaling is switched on.
    const QRectF target(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, image, QRectF(image.rect()));
    painter.restore();
}

} // namespace Symbols
