#pragma once

#include "protocol/messagelines.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of a message (a Request or a Reply) as a row of that message's table: its key, how
// the field is written as the line's value, and how it is read back. A new field of a message is
// one new row of its table; writing and reading every field go through the table.
template <typename Message>
struct MessageField
{
    const char *key;
    // The value's text; nothing when this message leaves the line out.
    std::optional<std::string> (*write)(const Message &message);
    // Takes the value's text into the message; false when the text is no value of this field.
    bool (*read)(std::string_view value, Message &message);
    // What the value should be, for the problem of a value that is not ("no number from 0 to
    // 100").
    const char *expected;

    // Adds a line for every field of the table that the message holds, in the table's order.
    template <std::size_t Rows>
    static void writeAll(const MessageField (&table)[Rows], const Message &message, MessageLines &lines)
    {
        for (const MessageField &field : table)
            if (const std::optional<std::string> value = field.write(message))
                lines.add(field.key, *value);
    }

    // Reads every entry into the message by the table; false, with problem saying why, at the
    // first entry whose key is in no row or whose value the row refuses.
    template <std::size_t Rows>
    static bool readAll(const MessageField (&table)[Rows], const std::vector<MessageLines::Entry> &entries,
                        Message &message, std::string &problem)
    {
        for (const MessageLines::Entry &entry : entries) {
            const MessageField *field = nullptr;
            for (const MessageField &row : table)
                if (entry.key == row.key)
                    field = &row;
            if (!field) {
                problem = "the key \"" + MessageLines::shown(entry.key) + "\" is unknown";
                return false;
            }
            if (!field->read(entry.value, message)) {
                problem = "the " + std::string(field->key) + " \"" + MessageLines::shown(entry.value) + "\" is "
                          + field->expected;
                return false;
            }
        }
        return true;
    }
};
