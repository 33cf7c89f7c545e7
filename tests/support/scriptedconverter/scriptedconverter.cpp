/*
 * Runs the script once per request in a forked child. The request's input and output descriptors
 * are passed as /dev/fd paths, and the script's standard error goes to an anonymous memory file.
 * The parent waits for the child and maps its exit status to a reply: success, a hand-over to the
 * wrapped Converter, an endless busy loop, or a failure carrying the first line of that standard
 * error.
 */
#include "scriptedconverter.h"

#include "converter/protocol.h"
#include "converter/reply.h"
#include "converter/request.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string descriptorPath(int descriptor)
{
    return "/dev/fd/" + std::to_string(descriptor);
}

// The first line of what the script wrote to its standard error (a file, so a script that
// writes much never blocks, and one that leaves a child behind never holds us up).
std::string firstLine(int file)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    off_t at = 0;
    // pread reads from offset 0 because the child's writes left the shared offset at the end.
    // Reading stops at the first newline or at end of file; with no newline, the whole text is
    // returned.
    while (text.find('\n') == std::string::npos && (got = ::pread(file, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, std::size_t(got));
        at += got;
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

ScriptedConverter::ScriptedConverter(std::string script, const MagickSession &session)
    : m_script(std::move(script))
    , m_converter(session)
{
}

Reply ScriptedConverter::handle(const Request &request, int input, int output)
{
    const int errors = ::memfd_create("script-errors", MFD_CLOEXEC);
    if (errors < 0)
        return Reply::failed(ConverterProtocol::LibraryError)
            .add(ConverterProtocol::MessageKey, std::string("no file for the script's errors: ") + std::strerror(errno));
    const std::string in = descriptorPath(input);
    const std::string out = descriptorPath(output);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    // In the child, the memory file and the request's descriptors are close-on-exec. dup2 gives
    // standard error a copy without that flag, and clearing the flag on input and output lets the
    // script open their /dev/fd paths.
    if (child == 0) {
        // The script goes when we go, as the command-line converter went with its run.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before the death signal was armed, the signal would never come; a
        // changed parent id shows that this happened.
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(errors, STDERR_FILENO);
        ::fcntl(input, F_SETFD, 0);
        ::fcntl(output, F_SETFD, 0);
        const char *arguments[] = {m_script.c_str(), "-define", "filename:literal=true", in.c_str(),
                                   "-transparent", request.recipe().colour.c_str(), out.c_str(), nullptr};
        ::execv(m_script.c_str(), const_cast<char *const *>(arguments));
        // execv returns only on failure. The reason goes to the memory file through plain write
        // calls, and exit code 127 turns it into a failed reply carrying that text.
        const char *reason = std::strerror(errno);
        for (const char *part : {"cannot run ", m_script.c_str(), ": ", reason, "\n"})
            static_cast<void>(::write(STDERR_FILENO, part, std::strlen(part)));
        ::_exit(127);
    }
    int status = 0;
    pid_t ended = child;
    if (child > 0) {
        // Retries waitpid whenever a signal interrupts it.
        while ((ended = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
    }
    // Read before the memory file is closed. When fork failed, errno still holds its reason.
    const std::string words = child < 0 ? std::string("cannot start the script: ") + std::strerror(errno) : firstLine(errors);
    ::close(errors);
    if (child > 0 && ended == child && WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0)
            return Reply::done(1);
        if (WEXITSTATUS(status) == ConvertForReal)
            return m_converter.handle(request, input, output);
        if (WEXITSTATUS(status) == WorkForEver) {
            // The volatile counter gives each turn a side effect, so the loop cannot be assumed to
            // end; it keeps the process busy without ever replying.
            for (volatile unsigned long turns = 0;; turns = turns + 1) {
            }
        }
    }
    return Reply::failed(ConverterProtocol::LibraryError).add(ConverterProtocol::MessageKey, words);
}
