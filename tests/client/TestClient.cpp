// A tiny windowed app for the tests of the X11 app readers: it opens one window whose class is the
// first argument and whose title is the second, then writes the window's id on its output.
// Options after them:
//   --ignore-close  the window refuses to close, as an app asking to save would;
//   --no-window     no window at all;
//   --report=FILE   writes its pid and the desktop entry that launched it (GIO_LAUNCHED_DESKTOP_FILE)
//                   to FILE once started;
// and with either of the first two, a SIGTERM is reported as the line "SIGTERM" before exiting.
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QTextStream>
#include <QWidget>

#include <csignal>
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

} // namespace

int main(int argc, char** argv)
{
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
    if (noWindow) {
        QTextStream(stdout) << 0 << Qt::endl;
        return app.exec();
    }
    Window window;
    window.ignoreClose = ignoreClose;
    window.setWindowTitle(args.at(2));
    window.resize(200, 120);
    window.show();
    QTextStream(stdout) << window.winId() << Qt::endl;
    return app.exec();
}
