#pragma once

#include "converter/converter.h"

#include <string>

class MagickSession;

// Answers each request by running a test's shell script with the arguments the command-line
// converter once had:
//   SCRIPT -define filename:literal=true /dev/fd/IN -transparent COLOUR /dev/fd/OUT REQUEST
// where IN and OUT are the request's open files, which the script inherits, and REQUEST is the
// request's text as the program sent it (every choice of its recipe, a line each). The script's exit
// code decides the reply: 0 is done (one frame; whatever it wrote to $6 is the result; a first
// line "colour=#rrggbb" on its standard error is the colour found on the border), 100
// hands the request on to the real conversion (so a test can hold up or slow down real work),
// 101 has this program work for ever without answering (as a converter caught in a loop that
// ImageMagick's progress reports never see), any other code or a signal is a failure whose
// message is the first line of the script's standard error. The script runs in this program's environment, as this program's child, and
// is killed when this program ends.
class ScriptedConverter : public RequestHandler
{
public:
    static constexpr int ConvertForReal = 100;
    static constexpr int WorkForEver = 101;

    ScriptedConverter(std::string script, const MagickSession &session);

    Reply handle(const Request &request, int input, int output) override;

private:
    std::string m_script;
    Converter m_converter;
};
