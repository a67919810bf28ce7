// A helper the benchmarks start, with no library of the app's:
//   tree N   becomes the root of a tree of N - 1 idle descendants, says "ready" once they are all up,
//            and ends with them (each one dies with its parent);
//   floor S  reads what any sampler of this machine must read, every S seconds: the machine's totals
//            and every process's stat and status, with plain reads and no parsing;
//   churn N  starts N short processes a second (a program of its own that lives one second), as a
//            busy machine does (builds, scripts, a browser's helpers), until it ends with them.
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int fanout = 16;
int readyPipe = -1;

void readAll(const char* path)
{
    static char buffer[16384];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

[[noreturn]] void idleForever()
{
    for (;;)
        ::pause();
}

// This process makes `count` descendants: up to `fanout` children, which share the rest.
void grow(int count)
{
    const int children = count < fanout ? count : fanout;
    int rest = count - children;
    for (int i = 0; i < children; ++i) {
        const int share = rest / (children - i);
        rest -= share;
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("fork");
            std::_Exit(1);
        }
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                std::_Exit(0);
            grow(share);
            const char one = 1;
            while (::write(readyPipe, &one, 1) < 0 && errno == EINTR) {
            }
            idleForever();
        }
    }
}

int tree(int processes)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return 1;
    readyPipe = fds[1];
    const int descendants = processes > 1 ? processes - 1 : 0;
    grow(descendants);
    int ready = 0;
    char buffer[256];
    while (ready < descendants) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            ready += int(n);
        else if (n < 0 && errno != EINTR)
            return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    idleForever();
}

[[noreturn]] void floorReads(int seconds)
{
    char path[300];
    for (;;) {
        readAll("/proc/stat");
        readAll("/proc/meminfo");
        if (DIR* dir = ::opendir("/proc")) {
            while (const dirent* entry = ::readdir(dir)) {
                if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
                    continue;
                std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
                readAll(path);
                std::snprintf(path, sizeof path, "/proc/%s/status", entry->d_name);
                readAll(path);
            }
            ::closedir(dir);
        }
        ::sleep(unsigned(seconds));
    }
}

[[noreturn]] void churn(int perSecond)
{
    // The short processes are never waited for: the kernel reaps them itself.
    struct sigaction reap{};
    reap.sa_handler = SIG_IGN;
    reap.sa_flags = SA_NOCLDWAIT;
    ::sigaction(SIGCHLD, &reap, nullptr);
    const long gapNs = 1'000'000'000L / (perSecond > 0 ? perSecond : 1);
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                std::_Exit(0);
            ::execl("/bin/sleep", "sleep", "1", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        next.tv_nsec += gapNs;
        while (next.tv_nsec >= 1'000'000'000L) {
            next.tv_nsec -= 1'000'000'000L;
            ++next.tv_sec;
        }
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "tree") == 0)
        return tree(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "floor") == 0)
        floorReads(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "churn") == 0)
        churn(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s tree N | floor SECONDS | churn PER_SECOND\n", argv[0]);
    return 2;
}
