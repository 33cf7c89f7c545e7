#include "converter/converterprogram.h"

#include "converter/lockdown.h"
#include "converter/magicksession.h"
#include "converter/requesthandler.h"
#include "converter/requestloop.h"
#include "protocol/protocol.h"

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A converter has no work of its own: it ends the moment the program that started it is gone,
// even in the middle of a picture, so a killed Vitrello leaves no converter running. The
// program made the socket pair, so the socket names it; a program that ended before the
// signal was asked for is caught by looking at who the parent is now.
bool followParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ucred program{};
    socklen_t size = sizeof program;
    if (::getsockopt(ConverterProtocol::SocketDescriptor, SOL_SOCKET, SO_PEERCRED, &program, &size) != 0)
        return true; // no socket: the request loop finds that out and says so
    return ::getppid() == program.pid;
}

} // namespace

int ConverterProgram::run(const char *name, const MakeHandler &makeHandler)
{
    if (!followParent())
        return 1;
    // A write to an output that is a pipe whose reader went fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    MagickSession session;
    if (!session.ready()) {
        std::fprintf(stderr, "%s: %s\n", name, session.problem().c_str());
        return 1;
    }
    LockDown lockDown;
    std::string refusal;
    if (!lockDown.apply(refusal))
        std::fprintf(stderr, "%s: %s; converting without the system call filter\n", name, refusal.c_str());

    const std::unique_ptr<RequestHandler> handler = makeHandler(session, lockDown);
    RequestLoop loop(ConverterProtocol::SocketDescriptor, *handler);
    const int status = loop.run();
    if (status != 0)
        std::fprintf(stderr, "%s: %s\n", name, loop.error().c_str());
    return status;
}
