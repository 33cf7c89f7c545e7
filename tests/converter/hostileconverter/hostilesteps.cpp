/*
 * Carries out, inside the converter process, the one step that an "attempt" input file names, and
 * reports the error number it met. Every other file goes to a real Converter. handle reads the
 * instruction and attempt dispatches on its step, turning each system call into 0 or an errno
 * value.
 */
#include "hostilesteps.h"

#include "protocol/reply.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char Attempt[] = "attempt ";

// The error number the step met, 0 when it worked.
int connectTo(const std::string &name, bool abstract)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return errno;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address already holds the zero first byte of sun_path that marks an abstract
    // name, so the name is copied from the second byte.
    const std::size_t at = abstract ? 1 : 0;
    std::memcpy(address.sun_path + at, name.data(), std::min(name.size(), sizeof address.sun_path - at - 1));
    const int connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&address),
                                    socklen_t(offsetof(sockaddr_un, sun_path) + at + name.size()));
    const int error = connected == 0 ? 0 : errno;
    ::close(socket);
    return error;
}

int opened(int file)
{
    if (file < 0)
        return errno;
    ::close(file);
    return 0;
}

int attempt(const std::string &step, const std::string &target)
{
    if (step == "read")
        return opened(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    if (step == "create")
        return opened(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (step == "connect" || step == "connect-abstract")
        return connectTo(target, step == "connect-abstract");
    // On success execve replaces this process and never returns; only a failure gives an error
    // number.
    if (step == "run") {
        char *const arguments[] = {const_cast<char *>(target.c_str()), nullptr};
        char *const environment[] = {nullptr};
        ::execve(target.c_str(), arguments, environment);
        return errno;
    }
    // Signal 0 sends nothing: it only checks whether the target may be signalled.
    if (step == "signal")
        return ::kill(pid_t(std::stol(target)), 0) == 0 ? 0 : errno;
    if (step == "map-executable") {
        void *page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return errno;
        ::munmap(page, 4096);
        return 0;
    }
    if (step == "make-executable") {
        void *page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return errno;
        const int error = ::mprotect(page, 4096, PROT_READ | PROT_EXEC) == 0 ? 0 : errno;
        ::munmap(page, 4096);
        return error;
    }
    return EINVAL;
}

} // namespace

HostileSteps::HostileSteps(const MagickSession &session, int landlockVersion)
    : m_converter(session)
    , m_landlockVersion(landlockVersion)
{
}

Reply HostileSteps::handle(const Request &request, int input, int output)
{
    char text[512] = {};
    // pread leaves the file's position alone, so a file passed on to the converter is still read
    // from its start. A failed read gives an empty instruction, which is converted.
    const ssize_t length = ::pread(input, text, sizeof text - 1, 0);
    std::string instruction(text, std::size_t(std::max<ssize_t>(length, 0)));
    if (instruction.compare(0, sizeof Attempt - 1, Attempt) != 0)
        return m_converter.handle(request, input, output);
    instruction.erase(0, sizeof Attempt - 1);
    // The target is everything after the first space, so "attempt read /a b\n" gives step read and
    // target "/a b".
    instruction.erase(instruction.find_last_not_of('\n') + 1);
    const std::size_t space = instruction.find(' ');
    const std::string step = instruction.substr(0, space);
    const std::string target = space == std::string::npos ? std::string() : instruction.substr(space + 1);
    const int error = attempt(step, target);
    return Reply::failure("attempted")
        .withMessage(error == 0 ? std::string("done") : "error=" + std::to_string(error))
        .withFormat("landlock=" + std::to_string(m_landlockVersion));
}
