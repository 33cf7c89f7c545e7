/*
 * Checks a convert request's text for form and turns it into a Request. parse takes the first line
 * as the bare word, then splits each further line at its first equals sign, rejects repeated or
 * unknown keys, and checks each value with one of the helpers before storing it. Any failure
 * returns nothing with problem set, quoting at most 40 bytes of the text at fault through shown.
 */
#include "converter/request.h"

#include "converter/protocol.h"

#include <charconv>
#include <cmath>
#include <set>

namespace {

// Longer values are no colour, number or extension anyone uses; they only cost.
constexpr std::size_t LongestColour = 64;
constexpr std::size_t LongestFuzz = 32;
constexpr std::size_t LongestExtension = 32;

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A hash needs at least one hex digit after it, in any count, so "#" fails and "#abc" passes; a
// name takes only ASCII letters and digits, so "auto" passes and "light blue" fails.
bool isColour(std::string_view value)
{
    if (value.empty() || value.size() > LongestColour)
        return false;
    if (value.front() == '#') {
        value.remove_prefix(1);
        for (char c : value)
            if (!isHexDigit(c))
                return false;
        return !value.empty();
    }
    for (char c : value)
        if (!isLetterOrDigit(c))
            return false;
    return true;
}

// An empty value passes, meaning the input's format is kept; capital letters fail.
bool isExtension(std::string_view value)
{
    if (value.size() > LongestExtension)
        return false;
    for (char c : value)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// A plain decimal number, or the exponent form a program's number formatting may give for
// tiny values ("1e-05"); never "inf" or "nan".
std::optional<double> percent(std::string_view value)
{
    if (value.empty() || value.size() > LongestFuzz)
        return std::nullopt;
    // The allowed characters hold no i, n or a, so "inf" and "nan" never reach from_chars.
    for (char c : value)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return std::nullopt;
    double number = 0;
    // from_chars takes no leading plus sign, so "+5" fails, while "1e-05" gives 0.00001.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number)
        || number < 0 || number > 100)
        return std::nullopt;
    return number;
}

// A choice: "0" or "1".
std::optional<bool> choice(std::string_view value)
{
    if (value == "0" || value == "1")
        return value == "1";
    return std::nullopt;
}

std::string shown(std::string_view text)
{
    // A 50-byte text shows as its first 40 bytes followed by "...".
    constexpr std::size_t Shown = 40;
    return text.size() > Shown ? std::string(text.substr(0, Shown)) + "..." : std::string(text);
}

} // namespace

std::optional<Request> Request::parse(std::string_view text, std::string &problem)
{
    // The last line may end with a line feed or not.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    // For "convert" alone, or "convert" with one line feed, firstEnd is npos, the loop never runs
    // and the request fails for naming no colour.
    const std::size_t firstEnd = text.find('\n');
    const std::string_view word = text.substr(0, firstEnd);
    if (word != ConverterProtocol::Convert) {
        problem = "the request does not begin with \"convert\" but with \"" + shown(word) + "\"";
        return std::nullopt;
    }
    Request request;
    bool hasColour = false;
    // The views point into text, which lasts for the whole call.
    std::set<std::string_view> seen;
    bool more = firstEnd != std::string_view::npos;
    std::string_view rest = more ? text.substr(firstEnd + 1) : std::string_view();
    while (more) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // Only one trailing line feed was removed, so an empty line, as from two line feeds in a
        // row, fails for having no equals sign.
        more = end != std::string_view::npos;
        if (more)
            rest.remove_prefix(end + 1);
        // Everything after the first equals sign is the value; none of the checks accepts a
        // further equals sign.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem = "the line \"" + shown(line) + "\" has no \"=\"";
            return std::nullopt;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (!seen.insert(key).second) {
            problem = "the key \"" + shown(key) + "\" comes twice";
            return std::nullopt;
        }
        if (key == ConverterProtocol::ColourKey) {
            if (!isColour(value)) {
                problem = "\"" + shown(value) + "\" is no colour name";
                return std::nullopt;
            }
            request.m_recipe.colour = value;
            hasColour = true;
        } else if (key == ConverterProtocol::ToleranceKey) {
            const std::optional<double> tolerance = percent(value);
            if (!tolerance) {
                problem = "the tolerance \"" + shown(value) + "\" is no number from 0 to 100";
                return std::nullopt;
            }
            request.m_recipe.tolerance = *tolerance;
        } else if (key == ConverterProtocol::BackgroundOnlyKey || key == ConverterProtocol::SoftEdgesKey
                   || key == ConverterProtocol::TrimKey) {
            const std::optional<bool> on = choice(value);
            if (!on) {
                problem = "the choice \"" + shown(key) + "\" is \"" + shown(value) + "\", not 0 or 1";
                return std::nullopt;
            }
            bool &field = key == ConverterProtocol::BackgroundOnlyKey ? request.m_recipe.backgroundOnly
                          : key == ConverterProtocol::SoftEdgesKey    ? request.m_recipe.softEdges
                                                                      : request.m_recipe.trim;
            field = *on;
        } else if (key == ConverterProtocol::FrameKey) {
            std::size_t frame = 0;
            // Into a size_t, from_chars takes no minus sign, and a number too large for it fails
            // with result_out_of_range.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), frame);
            if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
                problem = "the frame \"" + shown(value) + "\" is no frame number";
                return std::nullopt;
            }
            request.m_frame = frame;
        } else if (key == ConverterProtocol::ExtensionKey) {
            if (!isExtension(value)) {
                problem = "\"" + shown(value) + "\" is no extension";
                return std::nullopt;
            }
            request.m_extension = value;
        } else {
            problem = "the key \"" + shown(key) + "\" is unknown";
            return std::nullopt;
        }
    }
    // The colour is the only key a request must carry; the others keep what a default-built
    // Request holds.
    if (!hasColour) {
        problem = "the request names no colour";
        return std::nullopt;
    }
    return request;
}
