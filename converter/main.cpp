// vitrello-convert: Vitrello's converter program. Vitrello starts it with one end of a socket as
// file descriptor 3 and hands it the files of a run one at a time (see protocol.h); it answers
// each and ends when Vitrello closes the socket, or at once when Vitrello ends. It reads the
// environment as ImageMagick does (MAGICK_THREAD_LIMIT), and the processor time a file may take
// (VITRELLO_TIME_PER_FILE, see protocol.h), and nothing else: no arguments, no file names.

#include "converter/converter.h"
#include "converter/lockdown.h"
#include "converter/magicksession.h"
#include "protocol/protocol.h"
#include "converter/requestloop.h"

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

int main()
{
    if (!followParent())
        return 1;
    // A write to an output that is a pipe whose reader went fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    MagickSession session;
    if (!session.ready()) {
        std::fprintf(stderr, "vitrello-convert: %s\n", session.problem().c_str());
        return 1;
    }
    std::string refusal;
    if (!LockDown::apply(refusal))
        std::fprintf(stderr, "vitrello-convert: %s; converting without the lock-down\n", refusal.c_str());

    Converter converter(session);
    RequestLoop loop(ConverterProtocol::SocketDescriptor, converter);
    const int status = loop.run();
    if (status != 0)
        std::fprintf(stderr, "vitrello-convert: %s\n", loop.error().c_str());
    return status;
}
