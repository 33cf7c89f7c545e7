/*
 * Encodes and decodes Reply through the kFields table of MessageField rows. encode writes "done"
 * or "failed" by the done flag, then a line for each row that has a value. decode splits the text
 * with MessageLines::read, sets done from the word, refuses any other word and hands the entries
 * to readAll. No row is required, so "done" alone decodes to zero frames. success, failure and the
 * with* setters build replies, and the setters return the reply so calls can be chained.
 */
#include "protocol/reply.h"

#include "protocol/messagefield.h"
#include "protocol/protocol.h"
#include "protocol/valuetext.h"

#include <utility>

namespace {

using Field = MessageField<Reply>;

// A line of words, left out when there are none.
template <std::string Reply::*Text>
std::optional<std::string> writeText(const Reply &reply)
{
    // An empty text counts as absent, and decoding a missing line leaves the field empty, so empty
    // fields survive the round trip.
    return (reply.*Text).empty() ? std::nullopt : std::optional<std::string>(reply.*Text);
}

template <std::string Reply::*Text>
bool readText(std::string_view value, Reply &reply)
{
    // Any text is accepted, which is why these rows' expected texts are empty: their read never
    // fails.
    reply.*Text = value;
    return true;
}

// The lines of a reply, in the order they are written: the words that may be long (and so be
// cut) come last.
const Field kFields[] = {
    {ConverterProtocol::FramesKey,
     [](const Reply &reply) -> std::optional<std::string> {
         // A done reply always carries frames, even 0; a failed one only when above 0. For
         // example, success(0) writes "frames=0", and failure(r).withFrames(3) writes "frames=3".
         return reply.done || reply.frames > 0 ? std::optional<std::string>(ValueText::fromCount(reply.frames))
                                               : std::nullopt;
     },
     [](std::string_view value, Reply &reply) {
         const std::optional<std::size_t> count = ValueText::toCount(value);
         // A refused value leaves frames at 0; decode then returns nothing anyway.
         reply.frames = count.value_or(0);
         return count.has_value();
     },
     "no number of frames"},
    {ConverterProtocol::ReasonKey, writeText<&Reply::reason>, readText<&Reply::reason>, ""},
    {ConverterProtocol::ColourKey, writeText<&Reply::colour>,
     [](std::string_view value, Reply &reply) {
         // The text is stored before it is checked; a value that is no colour makes readAll fail.
         reply.colour = value;
         return ValueText::isColour(value);
     },
     "no colour"},
    {ConverterProtocol::FormatKey, writeText<&Reply::format>, readText<&Reply::format>, ""},
    {ConverterProtocol::MessageKey, writeText<&Reply::message>, readText<&Reply::message>, ""},
};

} // namespace

Reply Reply::success(std::size_t frames)
{
    Reply reply;
    reply.done = true;
    reply.frames = frames;
    return reply;
}

Reply Reply::failure(const char *reason)
{
    Reply reply;
    reply.reason = reason;
    return reply;
}

Reply &Reply::withFrames(std::size_t count)
{
    frames = count;
    return *this;
}

Reply &Reply::withMessage(std::string text)
{
    message = std::move(text);
    return *this;
}

Reply &Reply::withFormat(std::string name)
{
    format = std::move(name);
    return *this;
}

Reply &Reply::withColour(std::string hex)
{
    colour = std::move(hex);
    return *this;
}

std::string Reply::encode() const
{
    MessageLines lines(done ? ConverterProtocol::Done : ConverterProtocol::Failed);
    Field::writeAll(kFields, *this, lines);
    return lines.text();
}

std::optional<Reply> Reply::decode(std::string_view text, std::string &problem)
{
    std::string_view word;
    std::vector<MessageLines::Entry> entries;
    if (!MessageLines::read(text, word, entries, problem))
        return std::nullopt;
    Reply reply;
    reply.done = word == ConverterProtocol::Done;
    if (!reply.done && word != ConverterProtocol::Failed) {
        problem = "the reply begins with neither \"" + std::string(ConverterProtocol::Done) + "\" nor \""
                  + ConverterProtocol::Failed + "\" but with \"" + MessageLines::shown(word) + "\"";
        return std::nullopt;
    }
    // readAll refuses an unknown key or a bad value at the first such line.
    if (!Field::readAll(kFields, entries, reply, problem))
        return std::nullopt;
    return reply;
}
