/*
 * Builds a plain-text report in French on the app, the computer and the settings, and saves it
 * where the user chooses. facts() reads the live services into a plain value, text() lays that
 * value out line by line, and bytes() encodes it. text() and write() are static and use no
 * service, so the same facts and locale give the same layout. save() ties them together: the
 * chooser answers with a path, the facts are read at that moment, and the write is queued with
 * copies of the path and bytes. Its answer then comes back to reveal the file and tell the caller.
 */
#include "Stores/DiagnosticReport.h"

#include "Stores/HistoryStore.h"
#include "Stores/Preferences.h"
#include "Core/Format.h"
#include "Core/LaterTurn.h"
#include "System/FullDiskAccess.h"
#include "System/MachineFigures.h"
#include "System/SystemMonitor.h"

#include <QPointer>
#include <QSaveFile>

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

QString yesNo(bool value)
{
    return value ? QStringLiteral("oui") : QStringLiteral("non");
}

// A value outside the enum reads as the normal level, so the line is never left without a word.
QString sensitivityName(AlertSensitivity sensitivity)
{
    switch (sensitivity) {
    case AlertSensitivity::discreet: return QStringLiteral("Discrète");
    case AlertSensitivity::normal: return QStringLiteral("Normale");
    case AlertSensitivity::attentive: return QStringLiteral("Attentive");
    }
    return QStringLiteral("Normale");
}

// Unknown values are handled in two ways: a missing capacity or system state is written as
// unknown, while a missing cycle count is simply left out.
QString batteryLine(const BatteryStatus& battery, const std::optional<BatteryHealthReport>& report)
{
    QString line = QStringLiteral("Batterie : ");
    // Health is a fraction and Format::percent() takes a percentage: 0.87 is passed as 87. The
    // maximum capacity below is converted likewise.
    line += battery.health ? Format::percent(*battery.health * 100) + QStringLiteral(" de sa capacité d'origine")
                           : QStringLiteral("capacité inconnue");
    if (battery.cycleCount)
        line += dot + QString::number(*battery.cycleCount) + QStringLiteral(" cycles");
    line += QStringLiteral(" \u00B7 état selon le système : ");
    if (report) {
        // The system's own wording is quoted as it came, apart from line breaks and control
        // characters, which would split the line.
        line += QStringLiteral("« ") + DiagnosticReport::oneLine(report->raw) + QStringLiteral(" »");
        if (report->maximumCapacity)
            line += QStringLiteral(", ") + Format::percent(*report->maximumCapacity * 100);
    } else {
        line += QStringLiteral("inconnu");
    }
    return line;
}

} // namespace

DiagnosticReport::DiagnosticReport(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

DiagnosticReport::~DiagnosticReport() = default;

DiagnosticReport::Facts DiagnosticReport::facts() const
{
    const Services& s = m_services;
    Facts f;
    // The clock is an optional service; without one the system's current time is used.
    f.date = s.now ? s.now() : QDateTime::currentDateTime();
    f.version = s.version;
    f.build = s.build;
    f.model = s.mac.fullName;
    f.chip = s.mac.chip;
    f.memory = s.mac.memory;
    f.system = s.mac.systemVersion;
    f.fullDiskAccess = s.fullDiskAccess.isGranted();
    f.login = s.loginItem.status();
    // Before the first snapshot the measures stay empty, and text() then leaves out the battery
    // line and the whole block of measures.
    if (const std::optional<SystemSnapshot>& snapshot = s.monitor.snapshot()) {
        f.measures = measures(*snapshot);
        // A machine without a battery gets no battery report, even if one is cached.
        if (snapshot->battery)
            f.batteryReport = s.batteryReport.cached();
    }
    const Preferences& p = s.preferences;
    f.showMenuBarIcon = p.showMenuBarIcon();
    f.showCPUInMenuBar = p.showCPUInMenuBar();
    f.alertsEnabled = p.alertsEnabled();
    f.sensitivity = p.alertSensitivity();
    f.autoPauseBackgroundTasks = p.autoPauseBackgroundTasks();
    f.autoThrottleApps = p.autoThrottleApps();
    f.videoCallMode = p.videoCallMode();
    // Only numbers are taken here and for the history: the report names neither the protected apps
    // nor the past actions.
    f.protectedApps = int(p.protectedApps().size());
    f.historyEntries = int(s.history.entries().size());
    return f;
}

DiagnosticReport::Measures DiagnosticReport::measures(const SystemSnapshot& snapshot)
{
    Measures m;
    m.load = snapshot.load;
    m.state = snapshot.state;
    m.cpu = snapshot.cpu;
    MachineFigures::copy(snapshot, m);
    // Takes the first five apps in the snapshot's order without sorting them, so the report's line
    // on the heaviest apps depends on that order.
    for (const AppUsage& app : snapshot.apps) {
        if (m.apps.size() == 5)
            break;
        m.apps.push_back({oneLine(app.name), app.memory, app.cpu});
    }
    return m;
}

// A line break in an app's name could otherwise pass for a line of the report. Each control
// character, tab included, and each line or paragraph separator becomes one space, so the length
// is unchanged: "A", newline, "B" gives "A B", and a carriage return with a newline gives two
// spaces.
QString DiagnosticReport::oneLine(const QString& name)
{
    QString line = name;
    for (QChar& c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return line;
}

// These words are the enum's own names, left untranslated unlike the rest of the report; a value
// outside the enum reads as disabled.
QString DiagnosticReport::statusName(LoginItem::Status status)
{
    switch (status) {
    case LoginItem::Status::enabled: return QStringLiteral("enabled");
    case LoginItem::Status::disabled: return QStringLiteral("disabled");
    case LoginItem::Status::requiresApproval: return QStringLiteral("requiresApproval");
    case LoginItem::Status::unsupported: return QStringLiteral("unsupported");
    }
    return QStringLiteral("disabled");
}

QString DiagnosticReport::text(const Facts& f, const QLocale& locale)
{
    QStringList lines;
    // The locale shapes just this date and time; the labels stay French whatever it is.
    lines << QStringLiteral("Diagnostic Sorvel \u2014 ") + locale.toString(f.date.date(), QLocale::LongFormat)
                 + QLatin1Char(' ') + locale.toString(f.date.time(), QLocale::ShortFormat);
    lines << QString();
    // A missing version or build shows as a question mark, so the line keeps its form.
    lines << QStringLiteral("Sorvel ") + f.version.value_or(QStringLiteral("?")) + QStringLiteral(" (")
                 + f.build.value_or(QStringLiteral("?")) + QLatin1Char(')');
    lines << QStringLiteral("Ordinateur : ") + oneLine(f.model);
    lines << QStringLiteral("Puce : ") + oneLine(f.chip);
    lines << QStringLiteral("Mémoire : ") + Format::memory(f.memory);
    lines << QStringLiteral("Système : ") + oneLine(f.system);
    lines << QStringLiteral("Accès complet au disque : ") + yesNo(f.fullDiskAccess);
    lines << QStringLiteral("Ouverture au démarrage : ") + statusName(f.login);
    if (const std::optional<Measures>& m = f.measures) {
        if (m->battery)
            lines << batteryLine(*m->battery, f.batteryReport);
        lines << QString();
        lines << QStringLiteral("Mesures :");
        // Load and processor use are already percentages, unlike the battery's fractions, so they
        // are not multiplied by 100.
        lines << QStringLiteral("  Charge globale ") + Format::percent(m->load) + dot + QStringLiteral("état ")
                     + (m->state == MachineState::loaded ? QStringLiteral("chargé") : QStringLiteral("fluide"));
        lines << QStringLiteral("  Processeur ") + Format::percent(m->cpu) + dot + QStringLiteral("mémoire ")
                     + Format::memory(m->memoryUsed) + QStringLiteral(" sur ") + Format::memory(m->memoryTotal);
        lines << QStringLiteral("  Disque ") + Format::disk(m->diskAvailable) + QStringLiteral(" libres sur ")
                     + Format::disk(m->diskTotal);
        QStringList apps;
        // The limit of five is applied again because text() accepts any facts, not just those cut
        // down by measures(). With no apps the label below stands alone.
        for (size_t i = 0; i < m->apps.size() && i < 5; ++i) {
            const App& app = m->apps[i];
            apps << oneLine(app.name) + QStringLiteral(" (") + Format::memory(app.memory) + QStringLiteral(", ")
                        + Format::percent(app.cpu) + QLatin1Char(')');
        }
        lines << QStringLiteral("  Apps les plus gourmandes : ") + apps.join(QStringLiteral(", "));
    }
    lines << QString();
    lines << QStringLiteral("Réglages :");
    lines << QStringLiteral("  Barre des menus ") + yesNo(f.showMenuBarIcon) + dot + QStringLiteral("charge affichée ")
                 + yesNo(f.showCPUInMenuBar);
    lines << QStringLiteral("  Alertes ") + yesNo(f.alertsEnabled) + dot + QStringLiteral("sensibilité ")
                 + sensitivityName(f.sensitivity);
    lines << QStringLiteral("  Pause automatique des tâches de fond ") + yesNo(f.autoPauseBackgroundTasks);
    lines << QStringLiteral("  Apps au ralenti ") + yesNo(f.autoThrottleApps) + dot + QStringLiteral("mode visio ")
                 + yesNo(f.videoCallMode);
    lines << QStringLiteral("  Apps protégées : ") + QString::number(f.protectedApps);
    lines << QStringLiteral("  Actions dans l'historique : ") + QString::number(f.historyEntries);
    // The last line ends with a newline too, so the file closes as a normal text file.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray DiagnosticReport::bytes(const Facts& facts, const QLocale& locale)
{
    return text(facts, locale).toUtf8();
}

// Uses nothing of the object, which lets it run on the write queue with only a path and bytes.
// QSaveFile fills a temporary file that takes the target's place at commit().
bool DiagnosticReport::write(const QString& path, const QByteArray& bytes)
{
    // No direct write when the folder refuses the temporary file: an old report stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An error gives -1 and a full disk may give a short count; both differ from the size, and the
    // temporary file is then dropped.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void DiagnosticReport::save(QWidget* window, QObject* context, std::function<void(bool)> done)
{
    // Without a chooser nothing happens and `done` is not called.
    if (!m_services.chooser)
        return;
    // The chooser may answer after the report or the caller's object is gone, so both are held by
    // guarded pointers.
    QPointer<DiagnosticReport> self(this);
    QPointer<QObject> guard(context);
    m_services.chooser(window, [self, guard, done = std::move(done)](std::optional<QString> path) {
        // A cancelled choice or an empty path also ends without a call to `done`, which therefore
        // reports only writes that were tried.
        if (!self || !path || path->isEmpty())
            return;
        // The text tells the moment the user confirmed.
        const QByteArray data = bytes(self->facts());
        const QString target = *path;
        takeOnLaterTurn(self->m_writes.enqueue([target, data] { return write(target, data); }), self.data(),
                        [self, guard, target, done](std::optional<bool> answer) {
                            // No answer from the queue counts as a failed write.
                            const bool written = answer.value_or(false);
                            if (written && self->m_services.reveal)
                                self->m_services.reveal(target);
                            // If the context object is gone, or was null from the start, the
                            // caller is not told, but the file has been written and revealed all
                            // the same.
                            if (guard && done)
                                done(written);
                        });
    });
}
