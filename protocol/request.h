#pragma once

#include "protocol/recipe.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One "convert" request (see protocol.h): what becomes transparent and how, the output's format
// and the frame to write. The program encodes it, the converter decodes it; both through the
// one table of its lines in request.cpp. Decoding checks the form: a colour that looks like a
// colour name, #rrggbb or #rrrrggggbbbb, a tolerance from 0 to 100, switches of 0 or 1 and an
// extension of plain letters and digits. Whether ImageMagick knows the colour is the
// converter's question.
struct Request
{
    Recipe recipe;
    // The output name's extension in lower case; empty: the input's own format.
    std::string extension;
    // The one frame to write, counted from 0; none: every frame.
    std::optional<std::size_t> frame;

    // The message's text.
    std::string encode() const;
    // Sends the message over the converter's socket with the input and the output file, open,
    // beside it; the files stay the caller's to close. False, with errno saying why, when the
    // whole message could not be sent.
    bool send(int socket, int input, int output) const;
    // The same for any text, as the tests send what no request encodes.
    static bool send(int socket, std::string_view text, int input, int output);
    // The request in this text, or nothing when it is not one; problem then says why.
    static std::optional<Request> decode(std::string_view text, std::string &problem);
};
