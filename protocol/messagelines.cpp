/*
 * Builds and parses the form every message shares. The constructor starts the text with the word's
 * line, add appends "key=value" lines while keeping the whole text within
 * ConverterProtocol::MaximumMessage, and read splits a received text into a word and entries. The
 * word and entries are views into that text, so the text must outlive them.
 */
#include "protocol/messagelines.h"

#include "protocol/protocol.h"

#include <algorithm>

MessageLines::MessageLines(std::string_view word)
    : m_text(std::string(word) + '\n')
{
}

void MessageLines::add(std::string_view key, std::string_view value)
{
    std::string line = std::string(key) + '=';
    for (char c : value)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    // The min keeps the subtraction from wrapping round once the text has reached the maximum;
    // room is then 0.
    const std::size_t room = ConverterProtocol::MaximumMessage - std::min<std::size_t>(m_text.size(), ConverterProtocol::MaximumMessage);
    if (line.size() + 1 > room) {
        // With no more room than the key, "=" and the line feed take, not one byte of the value
        // would fit, so the line is dropped rather than written empty.
        if (room <= key.size() + 2)
            return;
        // One byte stays for the line feed. With room 10 and "colour=red-and-more", cut is 9 and
        // "colour=re" plus its feed fills the room exactly. Stepping back over continuation bytes
        // (10xxxxxx) stops on a character's lead byte, which is cut off with the rest.
        std::size_t cut = room - 1;
        // Not in the middle of a character.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80)
            --cut;
        line.resize(cut);
    }
    m_text += line;
    m_text += '\n';
}

bool MessageLines::read(std::string_view text, std::string_view &word, std::vector<Entry> &entries,
                        std::string &problem)
{
    // Only one trailing feed is dropped, so a text ending in a line feed yields no empty last
    // line, which would have no "=" and be refused.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    const std::size_t firstEnd = text.find('\n');
    word = text.substr(0, firstEnd);
    entries.clear();
    // Without any line feed the text is the word alone and there are no entries; an empty text
    // gives an empty word.
    bool more = firstEnd != std::string_view::npos;
    std::string_view rest = more ? text.substr(firstEnd + 1) : std::string_view();
    while (more) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        more = end != std::string_view::npos;
        if (more)
            rest.remove_prefix(end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem = "the line \"" + shown(line) + "\" has no \"=\"";
            return false;
        }
        // The split is at the first "=", so a value may itself hold "=".
        const Entry entry{line.substr(0, equals), line.substr(equals + 1)};
        const bool twice = std::any_of(entries.cbegin(), entries.cend(),
                                       [&entry](const Entry &seen) { return seen.key == entry.key; });
        if (twice) {
            problem = "the key \"" + shown(entry.key) + "\" comes twice";
            return false;
        }
        entries.push_back(entry);
    }
    return true;
}

std::string MessageLines::shown(std::string_view text)
{
    constexpr std::size_t Shown = 40;
    return text.size() > Shown ? std::string(text.substr(0, Shown)) + "..." : std::string(text);
}
