/*
 * Fills in AppUsage and Meter values directly, without running a monitor, so a page can be shown
 * with exactly the figures a test chooses. The texts are finished French strings, so nothing here
 * formats or translates them. Separately, save() writes a rendered image as a PNG in a folder per
 * area, which outputFolder() creates under the test output directory.
 */
#pragma once

#include "TestPaths.h"
#include "System/SystemSnapshot.h"

#include <QDir>
#include <QImage>

// Hand-made snapshot entries and the review-picture folders of the home and live pages.
namespace LiveSamples {

inline AppUsage app(int32_t pid, const QString& name, double cpu, uint64_t memory, uint64_t start = 1000)
{
    AppUsage a;
    a.id = pid;
    a.startTime = start;
    a.name = name;
    a.kind = AppUsage::Kind::app;
    a.cpu = cpu;
    a.memory = memory;
    RunningApplication running;
    running.pid = pid;
    running.localizedName = name;
    a.runningApp = running;
    a.bundleID = QStringLiteral("org.example.") + name;
    return a;
}

// Unlike app(), leaves the running application and the bundle identifier unset; the start time is
// fixed at 1000, app()'s default.
inline AppUsage service(int32_t pid, const QString& name, double cpu, uint64_t memory,
                        AppUsage::Kind kind = AppUsage::Kind::background)
{
    AppUsage a;
    a.id = pid;
    a.startTime = 1000;
    a.name = name;
    a.kind = kind;
    a.cpu = cpu;
    a.memory = memory;
    return a;
}

inline Meter meter(Meter::Kind kind, const QString& value, const QString& unit, const QString& status, Tone tone)
{
    // Indexed by the enum's value, so the order must follow Meter::Kind; a kind added there needs
    // its label here, or the lookup reads past the end.
    static const QString labels[] = {QStringLiteral("Processeur"), QStringLiteral("Mémoire"),
                                     QStringLiteral("Espace disque"), QStringLiteral("Chaleur")};
    Meter m;
    m.kind = kind;
    m.label = labels[int(kind)];
    m.value = value;
    m.unit = unit;
    m.status = status;
    m.tone = tone;
    return m;
}

// Four meters as the monitor writes them: 62 % processor, 12.3 of 16 GiB.
inline std::vector<Meter> meters(Tone tone = Tone::ok)
{
    // The tone changes only the processor and memory meters, and their figures stay put: with
    // Tone::warn the processor still reads 62 % but says "Très sollicité". Any tone other than
    // warn keeps the calm wording.
    const QString nb = QStringLiteral("\u00A0");
    return {meter(Meter::Kind::cpu, QStringLiteral("62") + nb + QStringLiteral("%"), QStringLiteral("utilisé"),
                  tone == Tone::warn ? QStringLiteral("Très sollicité") : QStringLiteral("Normal"), tone),
            meter(Meter::Kind::memory, QStringLiteral("12,3") + nb + QStringLiteral("Go"),
                  QStringLiteral("sur 16") + nb + QStringLiteral("Go"),
                  tone == Tone::warn ? QStringLiteral("Presque pleine") : QStringLiteral("Confortable"), tone),
            meter(Meter::Kind::disk, QStringLiteral("212") + nb + QStringLiteral("Go"), QStringLiteral("libres"),
                  QStringLiteral("Largement assez"), Tone::neutral),
            meter(Meter::Kind::heat, QStringLiteral("Température habituelle"), QString(), QStringLiteral("Normale"),
                  Tone::ok)};
}

inline QString outputFolder(const QString& area)
{
    const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT "/") + area;
    QDir().mkpath(folder);
    return folder;
}

// `name` comes without its extension, and the suffix added here selects the PNG format. False when
// the picture could not be written.
inline bool save(const QImage& image, const QString& area, const QString& name)
{
    return image.save(outputFolder(area) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace LiveSamples
