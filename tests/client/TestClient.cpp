// A tiny windowed app for the tests of the X11 app readers: it opens one window whose class is the
// first argument and whose title is the second, then writes the window's id on its output. With a
// third argument N, it first forks a child that holds N MiB of touched memory and dies with it; the
// child's pid follows the window's id on the same line.
#include <QApplication>
#include <QTextStream>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    pid_t child = 0;
    if (argc > 3) {
        const size_t bytes = size_t(std::strtoul(argv[3], nullptr, 10)) << 20;
        const pid_t parent = getpid();
        child = fork();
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
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    // The window class is the application name; the instance is the program's file name.
    QCoreApplication::setApplicationName(args.at(1));
    QWidget window;
    window.setWindowTitle(args.at(2));
    window.resize(200, 120);
    window.show();
    QTextStream out(stdout);
    out << window.winId();
    if (child > 0)
        out << ' ' << child;
    out << Qt::endl;
    return app.exec();
}
