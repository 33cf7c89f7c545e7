/*
 * Builds the reply text line by line: the constructor writes the bare word, done and failed add
 * its first key, and add appends key=value lines, turning line breaks into spaces and cutting so
 * the text never exceeds MaximumMessage bytes.
 */
#include "converter/reply.h"

#include "converter/protocol.h"

Reply::Reply(const char *word)
    : m_text(std::string(word) + '\n')
{
}

Reply Reply::done(std::size_t frames)
{
    return Reply(ConverterProtocol::Done).add(ConverterProtocol::FramesKey, std::to_string(frames));
}

Reply Reply::failed(const char *reason)
{
    return Reply(ConverterProtocol::Failed).add(ConverterProtocol::ReasonKey, reason);
}

Reply &Reply::add(const char *key, const std::string &value)
{
    std::string line = std::string(key) + '=';
    for (char c : value)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    const std::size_t room = ConverterProtocol::MaximumMessage - m_text.size();
    if (line.size() + 1 > room) {
        // A line that could not keep even one value byte after its equals sign is dropped whole;
        // with key "reason" (6 bytes), room must exceed 8.
        if (room <= std::string(key).size() + 2)
            return *this;
        std::size_t cut = room - 1;
        // Not in the middle of a character.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80)
            --cut;
        line.resize(cut);
    }
    m_text += line;
    m_text += '\n';
    return *this;
}
