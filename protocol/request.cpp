/*
 * Request's table of lines drives encode and decode in the same way as Reply's. decode also
 * demands the word "convert" and a colour line. send puts the text and the input and output
 * descriptors into a single sendmsg, the descriptors as SCM_RIGHTS ancillary data, so the
 * converter receives both open files together with the message.
 */
#include "protocol/request.h"

#include "protocol/messagefield.h"
#include "protocol/protocol.h"
#include "protocol/valuetext.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace {

using Field = MessageField<Request>;

// A choice of the recipe that is on or off.
template <bool Recipe::*Choice>
std::optional<std::string> writeSwitch(const Request &request)
{
    // Switches are written whether on or off, as "1" or "0" by the row's expected text.
    return ValueText::fromSwitch(request.recipe.*Choice);
}

template <bool Recipe::*Choice>
bool readSwitch(std::string_view value, Request &request)
{
    const std::optional<bool> on = ValueText::toSwitch(value);
    // A refused value leaves the choice off; the whole decode fails anyway.
    request.recipe.*Choice = on.value_or(false);
    return on.has_value();
}

// The lines of a request, in the order they are written.
const Field kFields[] = {
    {ConverterProtocol::ColourKey,
     [](const Request &request) -> std::optional<std::string> { return request.recipe.colour; },
     [](std::string_view value, Request &request) {
         request.recipe.colour = value;
         return ValueText::isColour(value);
     },
     "no colour name"},
    {ConverterProtocol::ToleranceKey,
     [](const Request &request) -> std::optional<std::string> { return ValueText::fromPercent(request.recipe.tolerance); },
     [](std::string_view value, Request &request) {
         const std::optional<double> percent = ValueText::toPercent(value);
         request.recipe.tolerance = percent.value_or(0);
         return percent.has_value();
     },
     "no number from 0 to 100"},
    {ConverterProtocol::BackgroundOnlyKey, writeSwitch<&Recipe::backgroundOnly>, readSwitch<&Recipe::backgroundOnly>,
     "neither 0 nor 1"},
    {ConverterProtocol::SoftEdgesKey, writeSwitch<&Recipe::softEdges>, readSwitch<&Recipe::softEdges>, "neither 0 nor 1"},
    {ConverterProtocol::TrimKey, writeSwitch<&Recipe::trim>, readSwitch<&Recipe::trim>, "neither 0 nor 1"},
    {ConverterProtocol::ExtensionKey,
     [](const Request &request) -> std::optional<std::string> { return request.extension; },
     [](std::string_view value, Request &request) {
         request.extension = value;
         return ValueText::isExtension(value);
     },
     "no extension"},
    {ConverterProtocol::FrameKey,
     [](const Request &request) -> std::optional<std::string> {
         // Only a chosen frame is written; frame 0 gives "frame=0", which decodes to a chosen
         // frame and not to every frame.
         return request.frame ? std::optional<std::string>(ValueText::fromCount(*request.frame)) : std::nullopt;
     },
     [](std::string_view value, Request &request) {
         // A value that is no count leaves frame empty and is refused.
         request.frame = ValueText::toCount(value);
         return request.frame.has_value();
     },
     "no frame number"},
};

} // namespace

std::string Request::encode() const
{
    MessageLines lines(ConverterProtocol::Convert);
    Field::writeAll(kFields, *this, lines);
    return lines.text();
}

std::optional<Request> Request::decode(std::string_view text, std::string &problem)
{
    std::string_view word;
    std::vector<MessageLines::Entry> entries;
    if (!MessageLines::read(text, word, entries, problem))
        return std::nullopt;
    if (word != ConverterProtocol::Convert) {
        problem = "the request does not begin with \"" + std::string(ConverterProtocol::Convert) + "\" but with \""
                  + MessageLines::shown(word) + "\"";
        return std::nullopt;
    }
    Request request;
    if (!Field::readAll(kFields, entries, request, problem))
        return std::nullopt;
    // No row is required by readAll, so a request without a colour line would pass it; this check
    // makes the colour compulsory.
    if (request.recipe.colour.empty()) {
        problem = "the request names no colour";
        return std::nullopt;
    }
    return request;
}

bool Request::send(int socket, int input, int output) const
{
    return send(socket, encode(), input, output);
}

bool Request::send(int socket, std::string_view text, int input, int output)
{
    // The receiver gets the descriptors in this order: input first, then output.
    const int files[2] = {input, output};
    // Zeroed room for one control header with two descriptors, aligned as a cmsghdr needs.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof files)] = {};
    // iovec takes a non-const pointer; sendmsg only reads from it.
    iovec part{const_cast<char *>(text.data()), text.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof files);
    std::memcpy(CMSG_DATA(header), files, sizeof files);
    ssize_t sent;
    // Retried when a signal interrupts it. MSG_NOSIGNAL turns a closed peer into an EPIPE error
    // instead of a SIGPIPE.
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    // A partial send gives errno a reason, EMSGSIZE; after a failed send errno stays as sendmsg
    // set it.
    if (sent >= 0 && sent != ssize_t(text.size()))
        errno = EMSGSIZE;
    return sent == ssize_t(text.size());
}
