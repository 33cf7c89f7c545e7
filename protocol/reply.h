#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The converter's answer to one request (see protocol.h): "done" with the number of frames
// written, or "failed" with a reason and, for some reasons, more. The converter encodes it, the
// program decodes it; both through the one table of its lines in reply.cpp. Encoded, values keep
// to their line and the whole text keeps within the protocol's longest message, the last value
// cut when it must be.
struct Reply
{
    bool done = false;
    std::size_t frames = 0;
    std::string reason;  // why not done: one of the protocol's reasons
    std::string message; // the system's or the library's words
    std::string format;  // the format a reason names, as the user knows it ("PNG")
    std::string colour;  // the colour found for colour=auto, #rrggbb

    static Reply success(std::size_t frames);
    static Reply failure(const char *reason);
    Reply &withFrames(std::size_t count);
    Reply &withMessage(std::string text);
    Reply &withFormat(std::string name);
    Reply &withColour(std::string hex);

    // The message's text.
    std::string encode() const;
    // The reply in this text, or nothing when it is not one; problem then says why.
    static std::optional<Reply> decode(std::string_view text, std::string &problem);
};
