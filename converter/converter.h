#pragma once

#include "converter/requesthandler.h"

class MagickSession;

// The conversion of one file: the input's bytes, read from its descriptor, pass the format
// fence and the size limits, are decoded by the one decoder of their format, get every pixel
// of the request's colour (within its tolerance) made transparent in every frame, exactly as
// "convert IN [-fuzz N%] -transparent COLOUR OUT" makes them, and go to the output's
// descriptor in the format the extension names. Nothing is written when the conversion fails.
class Converter : public RequestHandler
{
public:
    explicit Converter(const MagickSession &session);

    Reply handle(const Request &request, int input, int output) override;

private:
    const MagickSession &m_session;
};
