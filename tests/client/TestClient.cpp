// A tiny windowed app for the tests of the X11 app readers: it opens one window whose class is the
// first argument and whose title is the second, then writes the window's id on its output.
#include <QApplication>
#include <QTextStream>
#include <QWidget>

int main(int argc, char** argv)
{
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
    QTextStream(stdout) << window.winId() << Qt::endl;
    return app.exec();
}
