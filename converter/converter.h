#pragma once

#include "converter/requesthandler.h"
#include "converter/resourcelimits.h"

#include <chrono>

class MagickSession;

// The conversion of one file: the input's bytes, read from its descriptor, pass the format
// fence and the size limits, are decoded by the one decoder of their format, get every pixel
// of the request's colour (within its tolerance) made transparent in every frame, exactly as
// "convert IN [-fuzz N%] -transparent COLOUR OUT" makes them unless the request's choices
// refine that (see ColourKey), and go to the output's
// descriptor in the format the extension names. The frames of an animation are painted as
// they show, each in full, and the result plays as the original did: every frame transparent
// where it showed the colour, with the original's delays and loop count (which ImageMagick 6
// keeps in GIF but not in WebP). Nothing is written when the conversion fails.
class Converter : public RequestHandler
{
public:
    // A file that takes more processor time than timePerFile is given up.
    explicit Converter(const MagickSession &session,
                       std::chrono::milliseconds timePerFile = ResourceLimits::timePerFile());

    Reply handle(const Request &request, int input, int output) override;
    void waiting() override;

private:
    const MagickSession &m_session;
    const std::chrono::milliseconds m_timePerFile;
};
