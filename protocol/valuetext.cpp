/*
 * Converts the protocol's percents, switches and counts to text and back, and checks colour and
 * extension text. Each reader gives std::nullopt or false rather than a partial value. The length
 * caps below limit how much text is looked at before anything is parsed.
 */
#include "protocol/valuetext.h"

#include <charconv>
#include <cmath>

namespace {

// Longer values are no colour, number or extension anyone uses; they only cost.
constexpr std::size_t LongestColour = 64;
constexpr std::size_t LongestNumber = 32;
constexpr std::size_t LongestExtension = 32;

// ASCII ranges only, so the result does not depend on the locale as isalnum's would.
bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::string ValueText::fromPercent(double percent)
{
    // The shortest form of any double takes at most 24 characters, so 32 is enough; on a to_chars
    // error the empty string is returned.
    char text[LongestNumber];
    const auto [end, error] = std::to_chars(text, text + sizeof text, percent);
    return error == std::errc() ? std::string(text, end) : std::string();
}

std::optional<double> ValueText::toPercent(std::string_view text)
{
    if (text.empty() || text.size() > LongestNumber)
        return std::nullopt;
    // The character filter keeps "inf", "nan", hex floats and spaces away from from_chars, which
    // would take some of them; "1e-05" passes and reads as 0.00001.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return std::nullopt;
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used: "12-3" parses as 12 and stops at '-', so it is refused, as is
    // anything outside 0 to 100.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number) || number < 0
        || number > 100)
        return std::nullopt;
    return number;
}

std::string ValueText::fromSwitch(bool on)
{
    return on ? "1" : "0";
}

std::optional<bool> ValueText::toSwitch(std::string_view text)
{
    // Only the exact texts count: "true", " 1" or "01" give nullopt.
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

std::string ValueText::fromCount(std::size_t count)
{
    return std::to_string(count);
}

std::optional<std::size_t> ValueText::toCount(std::string_view text)
{
    std::size_t count = 0;
    // from_chars takes no sign for an unsigned type, so "-1" fails; "12x" stops early and is
    // refused; a value too large gives result_out_of_range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return count;
}

bool ValueText::isColour(std::string_view text)
{
    if (text.empty() || text.size() > LongestColour)
        return false;
    // The "#" form needs at least one hex digit after it, so "#" alone is refused while "#ff0000"
    // passes; the count of digits is not checked.
    if (text.front() == '#') {
        text.remove_prefix(1);
        for (char c : text)
            if (!isHexDigit(c))
                return false;
        return !text.empty();
    }
    // Named form, such as "red" or "grey50": any '(', '.', '/' or space refuses the text.
    for (char c : text)
        if (!isLetterOrDigit(c))
            return false;
    return true;
}

bool ValueText::isExtension(std::string_view text)
{
    // Empty passes and means no extension; upper case such as "PNG" is refused.
    if (text.size() > LongestExtension)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}
