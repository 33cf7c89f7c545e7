#include "converter/colourkey.h"

#include "converter/filedeadline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

namespace {

// What becomes of each pixel of a frame.
enum State : unsigned char { Kept, WithinTolerance, Removed };

// ImageMagick compares two colours with at least this fuzz, so that a colour always matches
// itself.
constexpr double LeastFuzz = 0.70710678118654752440;

// The distance "-fuzz N%" allows: N percent of one more than the largest quantum.
double fuzzOf(const Recipe &recipe)
{
    return recipe.tolerance / 100.0 * (double(QuantumRange) + 1.0);
}

void setColour(MagickPixelPacket &pixel, const PixelPacket &from)
{
    pixel.red = from.red;
    pixel.green = from.green;
    pixel.blue = from.blue;
    pixel.opacity = from.opacity;
}

// Takes the colour out of a pixel next to the removed background (see the class comment). The
// pixel keeps its own transparency on top of what the colour accounts for.
void unmix(PixelPacket &pixel, const MagickPixelPacket &colour, OutputFormat::Transparency kept)
{
    const double range = QuantumRange;
    const std::array<double, 3> source{pixel.red / range, pixel.green / range, pixel.blue / range};
    const std::array<double, 3> key{colour.red / range, colour.green / range, colour.blue / range};
    double opacity = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        const double away = source[c] - key[c];
        const double share = away > 0 ? away / (1 - key[c]) : away < 0 ? -away / key[c] : 0;
        opacity = std::max(opacity, share);
    }
    const double ownAlpha = (range - pixel.opacity) / range;
    if (opacity <= 0) {
        pixel.opacity = TransparentOpacity;
        return;
    }
    std::array<double, 3> result{};
    for (std::size_t c = 0; c < 3; ++c)
        result[c] = key[c] + (source[c] - key[c]) / opacity;
    pixel.red = ClampToQuantum(result[0] * range);
    pixel.green = ClampToQuantum(result[1] * range);
    pixel.blue = ClampToQuantum(result[2] * range);
    const double alpha = kept == OutputFormat::Transparency::Binary ? (opacity < 0.5 ? 0.0 : ownAlpha) : ownAlpha * opacity;
    pixel.opacity = ClampToQuantum(range - alpha * range);
}

// Marks as removed every pixel within the tolerance that reaches the border through such
// pixels, side by side.
void floodFromBorder(std::vector<unsigned char> &states, std::size_t width, std::size_t height)
{
    std::vector<std::size_t> todo;
    const auto reach = [&](std::size_t at) {
        if (states[at] == WithinTolerance) {
            states[at] = Removed;
            todo.push_back(at);
        }
    };
    for (std::size_t x = 0; x < width; ++x) {
        reach(x);
        reach((height - 1) * width + x);
    }
    for (std::size_t y = 0; y < height; ++y) {
        reach(y * width);
        reach(y * width + width - 1);
    }
    while (!todo.empty()) {
        const std::size_t at = todo.back();
        todo.pop_back();
        const std::size_t x = at % width;
        const std::size_t y = at / width;
        if (x > 0)
            reach(at - 1);
        if (x + 1 < width)
            reach(at + 1);
        if (y > 0)
            reach(at - width);
        if (y + 1 < height)
            reach(at + width);
    }
}

// Every pixel within 2 pixels of a removed one, across, down or diagonally.
std::vector<unsigned char> nearRemoved(const std::vector<unsigned char> &states, std::size_t width, std::size_t height)
{
    constexpr std::size_t Reach = 2;
    std::vector<unsigned char> across(states.size(), 0);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            if (states[y * width + x] != Removed)
                continue;
            const std::size_t last = std::min(width - 1, x + Reach);
            for (std::size_t to = x > Reach ? x - Reach : 0; to <= last; ++to)
                across[y * width + to] = 1;
        }
    }
    std::vector<unsigned char> near(states.size(), 0);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            if (!across[y * width + x])
                continue;
            const std::size_t last = std::min(height - 1, y + Reach);
            for (std::size_t to = y > Reach ? y - Reach : 0; to <= last; ++to)
                near[to * width + x] = 1;
        }
    }
    return near;
}

struct Box
{
    std::size_t left = std::numeric_limits<std::size_t>::max();
    std::size_t top = std::numeric_limits<std::size_t>::max();
    std::size_t right = 0; // one past the last column
    std::size_t bottom = 0;

    bool empty() const { return right == 0; }
    void add(const Box &other)
    {
        if (other.empty())
            return;
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

// The smallest rectangle that holds every pixel of the current frame that is not fully
// transparent; false when its pixels cannot be read.
bool visibleBox(MagickWand *frames, Box &box)
{
    Image *image = GetImageFromMagickWand(frames);
    const std::size_t width = image->columns;
    const std::size_t height = image->rows;
    if (!image->matte) {
        box.add(Box{0, 0, width, height});
        return true;
    }
    for (std::size_t y = 0; y < height; ++y) {
        const PixelPacket *row = GetVirtualPixels(image, 0, ssize_t(y), width, 1, &image->exception);
        if (!row)
            return false;
        for (std::size_t x = 0; x < width; ++x) {
            if (row[x].opacity != TransparentOpacity)
                box.add(Box{x, y, x + 1, y + 1});
        }
    }
    return true;
}

bool crop(MagickWand *frames, const Box &box)
{
    // Nothing shows: a single transparent pixel is what is left.
    const Box kept = box.empty() ? Box{0, 0, 1, 1} : box;
    const std::size_t width = kept.right - kept.left;
    const std::size_t height = kept.bottom - kept.top;
    // ImageMagick crops in the coordinates of the page the frame lies on; the rectangle is in
    // the frame's own.
    return MagickSetImagePage(frames, 0, 0, 0, 0)
           && MagickCropImage(frames, width, height, ssize_t(kept.left), ssize_t(kept.top))
           && MagickSetImagePage(frames, width, height, 0, 0);
}

} // namespace

ColourKey::ColourKey(const Recipe &recipe)
    : m_recipe(recipe)
    , m_colour(NewPixelWand(), &DestroyPixelWand)
{
    m_known = m_recipe.automaticColour() || PixelSetColor(m_colour.get(), m_recipe.colour.c_str());
}

ColourKey::Outcome ColourKey::paint(MagickWand *frames, bool animation, OutputFormat::Transparency kept,
                                    const FileDeadline &deadline)
{
    if (m_recipe.automaticColour() && !findColour(frames))
        return deadline.passed() || MagickGetExceptionType(frames) >= ErrorException ? Outcome::Failed
                                                                                    : Outcome::NoBackgroundColour;
    // A format that keeps no transparency shows a pixel's colour, over the colour it is.
    const bool softEdges = m_recipe.softEdges && kept != OutputFormat::Transparency::None;
    const bool plain = !m_recipe.backgroundOnly && !softEdges;
    MagickResetIterator(frames);
    while (MagickNextImage(frames)) {
        const bool painted = plain ? MagickTransparentPaintImage(frames, m_colour.get(), 0.0, fuzzOf(m_recipe), MagickFalse)
                                         != MagickFalse
                                   : paintFrame(frames, softEdges, kept);
        if (!painted || MagickGetExceptionType(frames) >= ErrorException || deadline.passed())
            return Outcome::Failed;
    }
    if (m_recipe.trim && (!trim(frames, animation) || deadline.passed()))
        return Outcome::Failed;
    return Outcome::Painted;
}

bool ColourKey::findColour(MagickWand *frames)
{
    MagickSetFirstIterator(frames);
    Image *image = GetImageFromMagickWand(frames);
    const std::size_t width = image->columns;
    const std::size_t height = image->rows;
    const PixelPacket *pixels = GetVirtualPixels(image, 0, 0, width, height, &image->exception);
    if (!pixels)
        return false;
    // How many pixels of the ring have each colour, in the order of their red.
    std::map<std::array<Quantum, 3>, std::size_t> counts;
    std::size_t ring = 0;
    for (std::size_t y = 0; y < height; ++y) {
        const bool edgeRow = y == 0 || y + 1 == height;
        for (std::size_t x = 0; x < width; x += edgeRow || x + 1 == width ? 1 : width - 1) {
            const PixelPacket &pixel = pixels[y * width + x];
            ++counts[{pixel.red, pixel.green, pixel.blue}];
            ++ring;
        }
    }
    const std::vector<std::pair<std::array<Quantum, 3>, std::size_t>> colours(counts.begin(), counts.end());

    // A colour within the tolerance of another is nowhere further from it than this in red.
    const double fuzz = fuzzOf(m_recipe);
    const double reach = std::sqrt(3.0) * std::max(fuzz, LeastFuzz) + 1;
    MagickPixelPacket other;
    GetMagickPixelPacket(image, &other);
    other.fuzz = 0;
    std::size_t best = 0;
    std::size_t bestCount = 0;
    std::size_t first = 0;
    for (std::size_t candidate = 0; candidate < colours.size(); ++candidate) {
        const std::array<Quantum, 3> &colour = colours[candidate].first;
        MagickPixelPacket target;
        GetMagickPixelPacket(nullptr, &target);
        target.red = colour[0];
        target.green = colour[1];
        target.blue = colour[2];
        target.fuzz = fuzz;
        while (double(colour[0]) - double(colours[first].first[0]) > reach)
            ++first;
        std::size_t count = 0;
        for (std::size_t at = first; at < colours.size() && double(colours[at].first[0]) - double(colour[0]) <= reach; ++at) {
            other.red = colours[at].first[0];
            other.green = colours[at].first[1];
            other.blue = colours[at].first[2];
            if (IsMagickColorSimilar(&other, &target))
                count += colours[at].second;
        }
        // Of two colours that cover as much, the one more pixels have exactly.
        if (count > bestCount || (count == bestCount && colours[candidate].second > colours[best].second)) {
            best = candidate;
            bestCount = count;
        }
    }
    if (bestCount * 2 < ring)
        return false;
    const std::array<Quantum, 3> &colour = colours[best].first;
    PixelSetRedQuantum(m_colour.get(), colour[0]);
    PixelSetGreenQuantum(m_colour.get(), colour[1]);
    PixelSetBlueQuantum(m_colour.get(), colour[2]);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(ScaleQuantumToChar(colour[0])),
                  unsigned(ScaleQuantumToChar(colour[1])), unsigned(ScaleQuantumToChar(colour[2])));
    m_found = text;
    return true;
}

bool ColourKey::paintFrame(MagickWand *frames, bool softEdges, OutputFormat::Transparency kept)
{
    Image *image = GetImageFromMagickWand(frames);
    ExceptionInfo *exception = &image->exception;
    // The colours are compared and un-mixed as red, green and blue.
    if (image->colorspace == CMYKColorspace && !TransformImageColorspace(image, sRGBColorspace))
        return false;
    if (!SetImageStorageClass(image, DirectClass)
        || (!image->matte && !SetImageAlphaChannel(image, OpaqueAlphaChannel)))
        return false;
    const std::size_t width = image->columns;
    const std::size_t height = image->rows;
    PixelPacket *pixels = GetAuthenticPixels(image, 0, 0, width, height, exception);
    if (!pixels)
        return false;

    // As the plain key compares them: each pixel with the colour, which carries the fuzz.
    MagickPixelPacket target;
    PixelGetMagickColor(m_colour.get(), &target);
    target.fuzz = fuzzOf(m_recipe);
    MagickPixelPacket pixel;
    GetMagickPixelPacket(image, &pixel);
    std::vector<unsigned char> states(width * height, Kept);
    for (std::size_t at = 0; at < states.size(); ++at) {
        setColour(pixel, pixels[at]);
        if (IsMagickColorSimilar(&pixel, &target))
            states[at] = m_recipe.backgroundOnly ? WithinTolerance : Removed;
    }
    if (m_recipe.backgroundOnly)
        floodFromBorder(states, width, height);

    // The colour that the subject encloses stays as it is, even next to the background.
    const std::vector<unsigned char> near = softEdges ? nearRemoved(states, width, height) : std::vector<unsigned char>();
    for (std::size_t at = 0; at < states.size(); ++at) {
        if (softEdges && near[at] && states[at] == Kept)
            unmix(pixels[at], target, kept);
    }
    // A format that keeps only whether a pixel is transparent may keep that for one colour
    // alone (PNG of 24 or 48 bits a pixel): every pixel made transparent gets the key's.
    const bool oneTransparentColour = kept == OutputFormat::Transparency::Binary;
    for (std::size_t at = 0; at < states.size(); ++at) {
        const bool madeTransparent = states[at] == Removed || (softEdges && near[at] && states[at] == Kept
                                                               && pixels[at].opacity == TransparentOpacity);
        if (states[at] == Removed)
            pixels[at].opacity = TransparentOpacity;
        if (madeTransparent && oneTransparentColour) {
            pixels[at].red = ClampToQuantum(target.red);
            pixels[at].green = ClampToQuantum(target.green);
            pixels[at].blue = ClampToQuantum(target.blue);
        }
    }
    return SyncAuthenticPixels(image, exception) != MagickFalse;
}

bool ColourKey::trim(MagickWand *frames, bool animation)
{
    std::vector<Box> boxes;
    Box all;
    MagickResetIterator(frames);
    while (MagickNextImage(frames)) {
        Box box;
        if (!visibleBox(frames, box))
            return false;
        boxes.push_back(box);
        all.add(box);
    }
    std::size_t frame = 0;
    MagickResetIterator(frames);
    while (MagickNextImage(frames)) {
        if (!crop(frames, animation ? all : boxes[frame++]))
            return false;
    }
    return true;
}
