// scriptedconverter: the converter the program's tests start instead of vitrello-convert. It
// speaks the same protocol on file descriptor 3 and has the shell script that
// VITRELLO_STANDIN_SCRIPT names convert every file (see ScriptedConverter). It is not locked
// down: the scripts are programs.

#include "scriptedconverter.h"

#include "converter/magicksession.h"
#include "protocol/protocol.h"
#include "converter/requestloop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    const char *script = std::getenv("VITRELLO_STANDIN_SCRIPT");
    if (!script || !*script) {
        std::fprintf(stderr, "scriptedconverter: VITRELLO_STANDIN_SCRIPT names no script\n");
        return 2;
    }
    MagickSession session;
    if (!session.ready()) {
        std::fprintf(stderr, "scriptedconverter: %s\n", session.problem().c_str());
        return 1;
    }
    ScriptedConverter converter(script, session);
    RequestLoop loop(ConverterProtocol::SocketDescriptor, converter);
    const int status = loop.run();
    if (status != 0)
        std::fprintf(stderr, "scriptedconverter: %s\n", loop.error().c_str());
    return status;
}
