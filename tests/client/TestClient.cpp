// A tiny windowed app for the tests of the X11 app readers: it opens one window whose class is the
// first argument and whose title is the second, then writes the window's id on its output.
// Options after them:
//   --ignore-close   the window refuses to close, as an app asking to save would;
//   --no-window      no window at all;
//   --report=FILE    writes its pid and the desktop entry that launched it (GIO_LAUNCHED_DESKTOP_FILE)
//                    to FILE once started;
//   --child-mib=N    first forks a child that holds N MiB of touched memory and dies with it; the
//                    child's pid follows the window's id on the same line;
// and with either of the first two, a SIGTERM is reported as the line "SIGTERM" before exiting.
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QTextStream>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

class Window final : public QWidget {
public:
    bool ignoreClose = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (ignoreClose)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }
};

void reportTerm(int)
{
    const char line[] = "SIGTERM\n";
    (void)!::write(STDOUT_FILENO, line, sizeof line - 1);
    ::_exit(0);
}

// Forked before the application object exists, so the child carries no connection to the display.
pid_t forkMemoryChild(size_t mib)
{
    const size_t bytes = mib << 20;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(0);
        // Written through a volatile pointer, so that the compiler keeps the otherwise unread pages.
        volatile char* memory = static_cast<char*>(std::malloc(bytes));
        for (size_t at = 0; memory && at < bytes; at += 4096)
            memory[at] = 1;
        for (;;)
            pause();
    }
    return child;
}

} // namespace

int main(int argc, char** argv)
{
    pid_t child = 0;
    for (int i = 3; i < argc; ++i)
        if (std::strncmp(argv[i], "--child-mib=", 12) == 0)
            child = forkMemoryChild(size_t(std::strtoul(argv[i] + 12, nullptr, 10)));

    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    const bool ignoreClose = args.contains(QStringLiteral("--ignore-close"));
    const bool noWindow = args.contains(QStringLiteral("--no-window"));
    if (ignoreClose || noWindow)
        std::signal(SIGTERM, reportTerm);
    for (const QString& arg : args) {
        if (!arg.startsWith(QLatin1String("--report=")))
            continue;
        QFile report(arg.mid(9));
        if (report.open(QIODevice::WriteOnly))
            report.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                         + qgetenv("GIO_LAUNCHED_DESKTOP_FILE") + '\n');
    }
    // The window class is the application name; the instance is the program's file name.
    QCoreApplication::setApplicationName(args.at(1));
    QTextStream out(stdout);
    if (noWindow) {
        out << 0 << Qt::endl;
        return app.exec();
    }
    Window window;
    window.ignoreClose = ignoreClose;
    window.setWindowTitle(args.at(2));
    window.resize(200, 120);
    window.show();
    out << window.winId();
    if (child > 0)
        out << ' ' << child;
    out << Qt::endl;
    return app.exec();
}
