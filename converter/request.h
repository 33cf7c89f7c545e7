#pragma once

#include "converter/keyrecipe.h"

#include <optional>
#include <string>
#include <string_view>

// One "convert" request as the converter received it (see protocol.h), checked for form: a
// colour that looks like a colour name, #rrggbb or #rrrrggggbbbb, a tolerance from 0 to 100,
// choices of 0 or 1 and an extension of plain letters and digits. Whether ImageMagick knows the
// colour is the converter's question.
class Request
{
public:
    // The request in this text, or nothing when it is not one; problem then says why.
    static std::optional<Request> parse(std::string_view text, std::string &problem);

    // What becomes transparent and how.
    const KeyRecipe &recipe() const { return m_recipe; }
    const std::string &extension() const { return m_extension; }
    // The one frame to write, counted from 0; none: every frame.
    std::optional<std::size_t> frame() const { return m_frame; }

private:
    Request() = default;

    KeyRecipe m_recipe;
    std::string m_extension;
    std::optional<std::size_t> m_frame;
};
