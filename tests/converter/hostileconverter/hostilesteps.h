#pragma once

#include "converter/converter.h"

class MagickSession;

// What a decoder fooled by a hostile picture might try, tried for real inside a locked-down
// converter. An input file that reads
//   attempt STEP TARGET
// has the handler try that one step, instead of converting, and answer "failed" with the
// reason "attempted" and the message "error=N" (the error number the step met) or "done", and
// "landlock=V" (the Landlock version in force, 0 for none) as its format. Every other file is
// converted as vitrello-convert converts it. The steps:
//   read PATH             open the file for reading
//   create PATH           create the file
//   connect PATH          connect to the Unix socket at that path
//   connect-abstract NAME connect to the abstract Unix socket of that name
//   run PATH              start the program
//   signal PID            send that process a signal (0, which only asks whether it may)
//   map-executable -      map memory that can be executed
//   make-executable -     make memory it has executable
class HostileSteps : public RequestHandler
{
public:
    HostileSteps(const MagickSession &session, int landlockVersion);

    Reply handle(const Request &request, int input, int output) override;

private:
    Converter m_converter;
    int m_landlockVersion;
};
