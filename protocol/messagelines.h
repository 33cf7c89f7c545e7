#pragma once

#include <string>
#include <string_view>
#include <vector>

// The form that every message of the conversation shares (see protocol.h): a bare word on its
// first line, then lines "key=value". Writing, each line ends with a line feed, a value keeps to
// its line, and the whole text keeps within the protocol's longest message. Reading, the last
// line may end without a line feed.
class MessageLines
{
public:
    struct Entry
    {
        std::string_view key;
        std::string_view value;
    };

    // Starts a message with its word.
    explicit MessageLines(std::string_view word);

    // Adds the line "key=value". Line breaks in the value become blanks. When the message would
    // grow too long the value is cut (never inside a character), and when not even the start of
    // a value fits the line is left out.
    void add(std::string_view key, std::string_view value);
    const std::string &text() const { return m_text; }

    // Takes a message's text apart into its word and entries, which point into text. False,
    // with problem saying why, when a line has no "=" or a key comes twice.
    static bool read(std::string_view text, std::string_view &word, std::vector<Entry> &entries,
                     std::string &problem);

    // A text quoted in a problem: its start only, when it is long.
    static std::string shown(std::string_view text);

private:
    std::string m_text;
};
