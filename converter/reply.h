#pragma once

#include <cstddef>
#include <string>

// The converter's answer to one request (see protocol.h): "done" with the number of frames
// written, or "failed" with a reason and more lines. Values stay on their line, and the whole
// text stays within the protocol's longest message, cutting the last value when it must.
class Reply
{
public:
    static Reply done(std::size_t frames);
    static Reply failed(const char *reason);

    Reply &add(const char *key, const std::string &value);
    // The message's text: one line per entry, each ending with a line feed.
    const std::string &text() const { return m_text; }

private:
    explicit Reply(const char *word);

    std::string m_text;
};
