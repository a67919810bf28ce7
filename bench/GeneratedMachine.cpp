/*
 * Builds a pretend machine out of plain files, so that code given this folder in place of the real
 * root meets fixed figures. The first call to root() writes the machine-wide figures, then the
 * processes with their cgroup folders and desktop entries; later calls return the same path and
 * write nothing. The parts have to agree: a process's parent, its cgroup path, the unit's process
 * list and the desktop entry's name are all worked out from the same group number.
 */
#include "GeneratedMachine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

void write(const QString& path, const QByteArray& text)
{
    // Opening a file for writing does not create its folders, so the parent path, all but the last
    // section, is made first.
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

void writeMachineFigures(const QString& root)
{
    write(root + "/proc/stat", "cpu  100000 0 50000 800000 0 0 0 0 0 0\n");
    write(root + "/proc/meminfo", "MemTotal:       16000000 kB\nMemFree:         2000000 kB\n"
                                  "MemAvailable:    9000000 kB\nSwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n");
    write(root + "/proc/pressure/memory", "some avg10=1.50 avg60=0.80 avg300=0.20 total=123456\n"
                                          "full avg10=0.00 avg60=0.00 avg300=0.00 total=1234\n");
    for (int zone = 0; zone < 2; ++zone) {
        const QString z = root + QStringLiteral("/sys/class/thermal/thermal_zone%1/").arg(zone);
        write(z + "mode", "enabled\n");
        write(z + "temp", "52000\n");
        write(z + "trip_point_0_type", "passive\n");
        write(z + "trip_point_0_temp", "95000\n");
        write(z + "trip_point_1_type", "critical\n");
        write(z + "trip_point_1_temp", "105000\n");
    }
    for (int cpu = 0; cpu < 8; ++cpu) {
        const QString f = root + QStringLiteral("/sys/devices/system/cpu/cpu%1/cpufreq/").arg(cpu);
        write(f + "scaling_max_freq", "3600000\n");
        write(f + "cpuinfo_max_freq", "4000000\n");
    }
    // The figures agree with one another: 32,000,000 of 50,000,000 is the 64 in capacity, and the
    // adapter below is offline while the battery discharges.
    const QString battery = root + "/sys/class/power_supply/BAT0/";
    write(battery + "type", "Battery\n");
    write(battery + "scope", "System\n");
    write(battery + "present", "1\n");
    write(battery + "status", "Discharging\n");
    write(battery + "capacity", "64\n");
    write(battery + "energy_now", "32000000\n");
    write(battery + "energy_full", "50000000\n");
    write(battery + "energy_full_design", "57000000\n");
    write(battery + "power_now", "9000000\n");
    write(battery + "cycle_count", "312\n");
    write(battery + "health", "Good\n");
    write(root + "/sys/class/power_supply/AC/type", "Mains\n");
    write(root + "/sys/class/power_supply/AC/online", "0\n");
}

void writeProcesses(const QString& root)
{
    const QString user = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
    QByteArray filler;
    for (int i = 0; i < 50; ++i)
        filler += "Field" + QByteArray::number(i) + ":\t0\n";
    // The processes are this user's, so that the apps reader matches them too.
    const QByteArray uid = QByteArray::number(getuid());
    const QByteArray uids = "Uid:\t" + uid + '\t' + uid + '\t' + uid + '\t' + uid + '\n';
    for (int pid = 100; pid < 100 + GeneratedMachine::processCount; ++pid) {
        // Integer division rounds a pid down to the first of its group of 40: pid 157 gives 100 +
        // 57 / 40 * 40 = 140. That first process is a child of 90, the others are its children.
        const int app = 100 + (pid - 100) / 40 * 40;
        const int ppid = pid == app ? 90 : app;
        const QString p = root + "/proc/" + QString::number(pid) + '/';
        write(p + "stat", QStringLiteral("%1 (proc %1) S %2 %1 %3 0 -1 4194560 120 0 0 0 %4 %5 0 0 20 0 4 0 %6 "
                                         "123456789 900 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n")
                              .arg(pid).arg(ppid).arg(app).arg(pid * 7).arg(pid * 3).arg(1000 + pid).toLatin1());
        write(p + "statm", "250000 30000 8000 100 0 40000 0\n");
        // The memory lines sit between two runs of 50 filler lines, so a parser has to pass over
        // unrelated fields to reach them.
        write(p + "status", "Name:\tproc\n" + uids + filler + "VmRSS:\t 120000 kB\nRssAnon:\t 88000 kB\nRssFile:\t 30000 kB\n"
                            "RssShmem:\t 2000 kB\nVmSwap:\t 0 kB\n" + filler);
        const QString unit = user + QStringLiteral("app-gnome-org.example.Gen%1-%1.scope").arg(app);
        write(p + "cgroup", "0::" + unit.toLatin1() + '\n');
        QFile::link("/usr/bin/true", p + "exe");
        QFile procs(root + "/sys/fs/cgroup" + unit + "/cgroup.procs");
        QDir().mkpath(procs.fileName().section('/', 0, -2));
        // Appending matters: the 40 processes of a unit share this list, and truncating it would
        // leave just the last pid.
        if (procs.open(QIODevice::Append))
            procs.write(QByteArray::number(pid) + '\n');
    }
    for (int app = 100; app < 100 + GeneratedMachine::processCount; app += 40) {
        // The number matches the unit name written above. arg() replaces numbered places alone, so
        // %U stays in the Exec line as it is.
        write(root + QStringLiteral("/share/applications/org.example.Gen%1.desktop").arg(app),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Gen %1\nName[fr]=Gén %1\nExec=/opt/gen%1/run %U\n"
                             "Icon=gen%1\n").arg(app).toUtf8());
    }
    // The user's service manager, above every app unit.
    write(root + "/proc/90/stat", "90 (systemd) S 1 90 90 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 50 0 0\n");
}

} // namespace

QString GeneratedMachine::root()
{
    // Declared before the flag whose initializer uses it. As a static it lasts until the program
    // ends, when the folder is removed.
    static QTemporaryDir dir;
    static const bool written = [] {
        writeMachineFigures(dir.path());
        writeProcesses(dir.path());
        return true;
    }();
    (void)written;
    return dir.path();
}
