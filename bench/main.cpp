#include <QApplication>

#include <benchmark/benchmark.h>

#include <csignal>

// The platform's readers talk to the system bus, which wants an application object; the page and
// shell cases paint widgets, off any screen unless one is asked for.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Off any screen, the readers' own X connections are often the server's only clients: each that
    // closes lets a server that resets when left alone do so, and one opened meanwhile is closed under
    // it. Writing to it must fail as a refused connection does, not end the whole run.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
