#include "protocol/converterlaunch.h"

#include "protocol/protocol.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Moves a descriptor above the ones the converter gets (standard input, output and error and
// the socket), so that putting one of them in place can never overwrite another. Only a program
// started with some of its standard files closed has such low descriptors at all.
int aboveFixed(int descriptor)
{
    if (descriptor < 0 || descriptor > ConverterProtocol::SocketDescriptor)
        return descriptor;
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, ConverterProtocol::SocketDescriptor + 1);
    ::close(descriptor);
    return moved;
}

void closeAll(std::initializer_list<int> descriptors)
{
    for (const int descriptor : descriptors) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

// The entries of the environment that are the converter's own variables.
std::vector<const char *> convertersEnvironment(const char *const environment[])
{
    std::vector<const char *> kept;
    for (const char *const *entry = environment; entry && *entry; ++entry) {
        for (const char *name : {ConverterLaunch::ThreadLimitVariable, ConverterProtocol::TimePerFileVariable}) {
            const std::size_t length = std::strlen(name);
            if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
                kept.push_back(*entry);
        }
    }
    kept.push_back(nullptr);
    return kept;
}

// Soft and hard limit both, so the converter cannot raise it again; a lower hard limit of the
// program's stays.
bool limit(int resource, rlim_t value)
{
    rlimit bound{};
    if (::getrlimit(resource, &bound) != 0)
        return false;
    bound.rlim_cur = bound.rlim_max = bound.rlim_max == RLIM_INFINITY ? value : std::min(value, bound.rlim_max);
    return ::setrlimit(resource, &bound) == 0;
}

// Every descriptor from first on is closed by the exec. Kernels before 5.11 lack the call;
// there only the program's own descriptors are, as they are all opened so.
bool closedOnExec(unsigned first)
{
    return ::syscall(SYS_close_range, first, ~0U, CLOSE_RANGE_CLOEXEC) == 0 || errno == ENOSYS || errno == EINVAL;
}

} // namespace

namespace ConverterLaunch {

std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    const std::string file(path, std::size_t(length));
    return file.substr(0, file.rfind('/'));
}

std::string program(const std::string &folder)
{
    const char *chosen = std::getenv(ProgramVariable);
    if (chosen && *chosen)
        return chosen;
    return folder + '/' + ProgramName;
}

Started start(const char *program, const char *const environment[])
{
    Started started;
    int ends[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // Tells the program why the converter could not be started: it stays empty and closes
    // when the converter's program runs.
    int report[2] = {-1, -1};
    int nullDevice = -1;
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0 || ::pipe2(errors, O_CLOEXEC) != 0
        || ::pipe2(report, O_CLOEXEC) != 0
        || (nullDevice = ::open("/dev/null", O_RDWR | O_CLOEXEC)) < 0) {
        started.problem = errno;
        closeAll({ends[0], ends[1], errors[0], errors[1], report[0], report[1]});
        return started;
    }
    for (int *descriptor : {&ends[0], &ends[1], &errors[0], &errors[1], &report[0], &report[1], &nullDevice})
        *descriptor = aboveFixed(*descriptor);
    if (ends[0] < 0 || ends[1] < 0 || errors[0] < 0 || errors[1] < 0 || report[0] < 0 || report[1] < 0
        || nullDevice < 0) {
        started.problem = EMFILE;
        closeAll({ends[0], ends[1], errors[0], errors[1], report[0], report[1], nullDevice});
        return started;
    }

    char *const arguments[] = {const_cast<char *>(program), nullptr};
    const std::vector<const char *> kept = convertersEnvironment(environment);
    // The new process borrows this one's memory until its exec, so this thread waits only as
    // long as the exec takes (a separate copy costs milliseconds before the converter is even
    // scheduled). No handler of the program's may run in it meanwhile: every signal is held
    // until the handlers are back to their defaults there.
    sigset_t everySignal;
    sigset_t previousMask;
    ::sigfillset(&everySignal);
    ::pthread_sigmask(SIG_SETMASK, &everySignal, &previousMask);
    const pid_t pid = ::vfork();
    if (pid == 0) {
        // Plain system calls only, which change nothing the program relies on. The descriptors
        // put in place lose their close-on-exec; every other one is closed by the exec, also
        // those the program itself was started with open: they would take the converter's few
        // descriptors, and it is handed all it may reach.
        for (int signal = 1; signal < NSIG; ++signal) {
            struct sigaction action = {};
            if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_DFL
                && action.sa_handler != SIG_IGN) {
                struct sigaction byDefault = {};
                byDefault.sa_handler = SIG_DFL;
                ::sigaction(signal, &byDefault, nullptr);
            }
        }
        ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        ::setpgid(0, 0);
        if (::dup2(nullDevice, STDIN_FILENO) >= 0 && ::dup2(nullDevice, STDOUT_FILENO) >= 0
            && ::dup2(errors[1], STDERR_FILENO) >= 0 && ::dup2(ends[1], ConverterProtocol::SocketDescriptor) >= 0
            && closedOnExec(ConverterProtocol::SocketDescriptor + 1)
            && limit(RLIMIT_AS, ConverterAddressSpace) && limit(RLIMIT_NOFILE, ConverterFiles) && limit(RLIMIT_CORE, 0))
            ::execve(program, arguments, const_cast<char *const *>(kept.data()));
        const int error = errno;
        while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
        }
        ::_exit(127);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    closeAll({ends[1], errors[1], report[1], nullDevice});
    if (pid < 0) {
        started.problem = forkError;
        closeAll({ends[0], errors[0], report[0]});
        return started;
    }
    int error = 0;
    ssize_t length;
    while ((length = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (length > 0) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        closeAll({ends[0], errors[0]});
        started.problem = length == sizeof error && error != 0 ? error : ENOEXEC;
        return started;
    }
    started.pid = pid;
    started.socket = ends[0];
    started.errors = errors[0];
    return started;
}

int parallelJobs(const char *jobs)
{
    if (jobs && *jobs) {
        // Read in decimal: "010" means ten, and "0x3" is no whole number.
        char *end = nullptr;
        errno = 0;
        const long number = std::strtol(jobs, &end, 10);
        if (errno == 0 && *end == '\0' && number > 0 && number <= INT_MAX)
            return int(number);
    }
    cpu_set_t usable;
    if (::sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0)
        return CPU_COUNT(&usable);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

bool limitsThreads(int jobs, bool limitSet)
{
    return jobs > 1 && !limitSet;
}

} // namespace ConverterLaunch
