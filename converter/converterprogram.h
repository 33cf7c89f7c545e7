#pragma once

#include <functional>
#include <memory>

class LockDown;
class MagickSession;
class RequestHandler;

// The life of a converter program: Vitrello starts it with one end of a socket as file
// descriptor 3 and hands it the files of a run one at a time (see protocol.h); it answers each
// and ends when Vitrello closes the socket, or at once when Vitrello ends. Before it reads a
// request it sets up ImageMagick (MagickSession) and locks itself down (LockDown); the handler
// answers the requests from then on. vitrello-convert's handler is the Converter; the tests
// build one whose handler tries what a hostile picture might make a decoder try.
class ConverterProgram
{
public:
    using MakeHandler = std::function<std::unique_ptr<RequestHandler>(const MagickSession &, const LockDown &)>;

    // The program's exit status; name begins its messages on standard error.
    static int run(const char *name, const MakeHandler &makeHandler);
};
