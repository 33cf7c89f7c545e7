// vitrello: the program people start. Loading the picture library takes a converter about as
// long as loading Qt takes the command line, so for a conversion (--convert) the first
// converter is started here, at once,
// and both load at the same time: this program links nothing but the C and C++ libraries. It
// then runs the command line's program (vitrello-console, beside it) in this same process with
// the same arguments, and hands the converter over to it (see ConverterLaunch::HandOverVariable);
// that program uses it for a run, or ends it. Without a converter it hands over nothing, and the
// command line finds out why as it always does.

#include "protocol/converterlaunch.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The command line's program, installed beside this one.
constexpr char kConsoleProgram[] = "vitrello-console";

// Starts the converter a run would start first, in the environment a run would give it.
ConverterLaunch::Started startConverter(const std::string &folder)
{
    const std::string converter = ConverterLaunch::program(folder);
    std::vector<const char *> environment;
    for (char **entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    const std::string limit = std::string(ConverterLaunch::ThreadLimitVariable) + "=1";
    const int jobs = ConverterLaunch::parallelJobs(std::getenv(ConverterLaunch::JobsVariable));
    if (ConverterLaunch::limitsThreads(jobs, std::getenv(ConverterLaunch::ThreadLimitVariable) != nullptr))
        environment.push_back(limit.c_str());
    environment.push_back(nullptr);
    return ConverterLaunch::start(converter.c_str(), environment.data());
}

// Whether the arguments ask for a conversion. The help, the version and the window need no
// converter here: starting one would only cost them its loading. This is a first look, not the
// command line's reading of its options: an argument that merely reads "--convert" (a value
// after --output) at worst starts a converter that the command line then ends unused.
bool asksToConvert(char *argv[])
{
    const std::string option = std::string("--") + ConverterLaunch::ConvertOption;
    for (char **argument = argv + 1; *argument; ++argument) {
        if (std::strcmp(*argument, "--") == 0)
            return false;
        if (option == *argument)
            return true;
    }
    return false;
}

} // namespace

int main(int, char *argv[])
{
    // Only a converter started here is handed over, never one named by whoever started this.
    ::unsetenv(ConverterLaunch::HandOverVariable);
    const std::string folder = ConverterLaunch::ownFolder();
    const ConverterLaunch::Started started = asksToConvert(argv) ? startConverter(folder) : ConverterLaunch::Started();
    if (started.pid > 0) {
        // Open across the start of the command line's program, which closes them on its own
        // starts.
        ::fcntl(started.socket, F_SETFD, 0);
        ::fcntl(started.errors, F_SETFD, 0);
        const std::string handOver = std::to_string(started.pid) + ',' + std::to_string(started.socket) + ','
                                     + std::to_string(started.errors);
        ::setenv(ConverterLaunch::HandOverVariable, handOver.c_str(), 1);
    }

    const std::string program = folder + '/' + kConsoleProgram;
    ::execv(program.c_str(), argv);
    const int error = errno;
    if (started.pid > 0) {
        ::kill(started.pid, SIGKILL);
        while (::waitpid(started.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    std::fprintf(stderr, "vitrello: the command line's program %s cannot be started: %s\nInstall Vitrello again.\n",
                 program.c_str(), std::strerror(error));
    return 1;
}
