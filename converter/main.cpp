// vitrello-convert: Vitrello's converter program. Vitrello starts it with one end of a socket as
// file descriptor 3 and hands it the files of a run one at a time (see protocol.h); it answers
// each and ends when Vitrello closes the socket. It reads the environment as ImageMagick does
// (MAGICK_THREAD_LIMIT), and the processor time a file may take (VITRELLO_TIME_PER_FILE, see
// protocol.h), and nothing else: no arguments, no file names.

#include "converter/converter.h"
#include "converter/lockdown.h"
#include "converter/magicksession.h"
#include "converter/protocol.h"
#include "converter/requestloop.h"

#include <csignal>
#include <cstdio>
#include <string>

int main()
{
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
