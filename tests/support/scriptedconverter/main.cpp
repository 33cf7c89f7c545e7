// scriptedconverter: the converter the program's tests start instead of vitrello-convert. It
// speaks the same protocol on file descriptor 3 and has the shell script "script" in the
// folder it was started from convert every file (see ScriptedConverter): a test starts it
// through a link in its own folder, beside its script, since a converter gets none of the
// test's environment. It is not locked down: the scripts are programs.

#include "scriptedconverter.h"

#include "converter/magicksession.h"
#include "protocol/protocol.h"
#include "converter/requestloop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    const std::string started = argv[0] ? argv[0] : "";
    const std::size_t slash = started.rfind('/');
    if (slash == std::string::npos) {
        std::fprintf(stderr, "scriptedconverter: started without a folder, so without a script\n");
        return 2;
    }
    const std::string script = started.substr(0, slash + 1) + "script";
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
