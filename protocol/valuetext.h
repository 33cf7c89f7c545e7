#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How the values of the conversation's lines are written and read. Reading takes exactly the
// text that writing gives (and nothing that merely starts like it).
class ValueText
{
public:
    // A percent from 0 to 100, written as the shortest text that reads back as the same number;
    // read also in the exponent form other programs may give for tiny values ("1e-05"), never
    // as "inf" or "nan".
    static std::string fromPercent(double percent);
    static std::optional<double> toPercent(std::string_view text);

    // A choice that is on or off: "1" or "0".
    static std::string fromSwitch(bool on);
    static std::optional<bool> toSwitch(std::string_view text);

    // A count or a number from 0: decimal digits.
    static std::string fromCount(std::size_t count);
    static std::optional<std::size_t> toCount(std::string_view text);

    // A colour as ImageMagick names it: letters and digits, or "#" and hex digits. Nothing
    // that ImageMagick would read as more than a colour (an expression, a file) is one.
    static bool isColour(std::string_view text);
    // An output name's extension: lower-case letters and digits, or empty.
    static bool isExtension(std::string_view text);
};
