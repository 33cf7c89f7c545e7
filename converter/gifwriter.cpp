#include "converter/gifwriter.h"

#include "converter/filedeadline.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>

namespace {

// A transparent pixel; an opaque one has all bits of its alpha set.
constexpr std::uint32_t Transparent = 0;
constexpr std::uint32_t Opaque = 0xff000000u;
constexpr std::size_t MostColours = 256;

int append(GifFileType *gif, const GifByteType *bytes, int length)
{
    auto *file = static_cast<std::vector<unsigned char> *>(gif->UserData);
    file->insert(file->end(), bytes, bytes + length);
    return length;
}

void close(GifFileType *gif)
{
    int error = 0;
    EGifCloseFile(gif, &error);
}

using GifFile = std::unique_ptr<GifFileType, decltype(&close)>;
using ColourMap = std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)>;
using Frame = std::vector<std::uint32_t>;

// The colours, then the transparent index, in a table of the smallest size GIF allows.
ColourMap colourMap(const std::vector<std::uint32_t> &colours)
{
    int size = 2;
    while (std::size_t(size) < std::min(colours.size() + 1, MostColours))
        size *= 2;
    std::vector<GifColorType> entries(std::size_t(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{GifByteType(colours[i] >> 16), GifByteType(colours[i] >> 8), GifByteType(colours[i])};
    return ColourMap(GifMakeMapObject(size, entries.data()), &GifFreeMapObject);
}

// The loop count as ImageMagick writes and reads it: stored one less than it counts, none
// for a single play, and 0 (for ever) as 0.
bool putLoopCount(GifFileType *gif, std::size_t iterations)
{
    if (iterations == 1)
        return true;
    const std::size_t stored = iterations ? std::min<std::size_t>(iterations - 1, 0xffff) : 0;
    const GifByteType loop[3] = {1, GifByteType(stored & 0xff), GifByteType(stored >> 8)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
           && EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK
           && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// The colours of one palette, up to 256, and the index of each, found by a small hash table:
// every stored pixel is looked up.
class Palette
{
public:
    // The colour's index, added when it is new; -1 when the palette is full.
    int add(std::uint32_t colour)
    {
        std::size_t at = slot(colour);
        while (m_slots[at] != 0) {
            if (m_keys[at] == colour)
                return m_slots[at] - 1;
            at = (at + 1) % m_slots.size();
        }
        if (m_colours.size() == MostColours)
            return -1;
        m_colours.push_back(colour);
        m_keys[at] = colour;
        m_slots[at] = std::uint16_t(m_colours.size());
        return int(m_colours.size()) - 1;
    }
    int index(std::uint32_t colour) const
    {
        for (std::size_t at = slot(colour); m_slots[at] != 0; at = (at + 1) % m_slots.size()) {
            if (m_keys[at] == colour)
                return m_slots[at] - 1;
        }
        return -1;
    }
    std::size_t size() const { return m_colours.size(); }
    const std::vector<std::uint32_t> &colours() const { return m_colours; }
    void clear()
    {
        m_colours.clear();
        m_slots.fill(0);
    }

private:
    // Fibonacci hashing: the top ten bits of the product.
    static std::size_t slot(std::uint32_t colour) { return std::size_t((colour * 2654435769u) >> 22); }

    std::vector<std::uint32_t> m_colours;
    // Index + 1 of the colour in each slot; 0 for an empty slot.
    std::array<std::uint16_t, 1024> m_slots{};
    std::array<std::uint32_t, 1024> m_keys{};
};

// A rectangle of the canvas, right and bottom just outside it.
struct Bounds
{
    std::size_t left = SIZE_MAX;
    std::size_t top = SIZE_MAX;
    std::size_t right = 0;
    std::size_t bottom = 0;

    bool empty() const { return left >= right; }
    std::size_t area() const { return empty() ? 0 : (right - left) * (bottom - top); }
    bool holds(std::size_t x, std::size_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    void add(std::size_t x, std::size_t y)
    {
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
    }
    void add(const Bounds &other)
    {
        if (other.empty())
            return;
        add(other.left, other.top);
        add(other.right - 1, other.bottom - 1);
    }
};

// Where the canvas changes from before to after.
Bounds changes(const Frame &before, const Frame &after, std::size_t width)
{
    Bounds bounds;
    for (std::size_t at = 0; at < after.size(); ++at) {
        if (before[at] != after[at])
            bounds.add(at % width, at / width);
    }
    return bounds;
}

// Where the next frame is transparent and the shown frame is not: only clearing makes those.
Bounds holes(const Frame &shown, const Frame &next, std::size_t width)
{
    Bounds bounds;
    for (std::size_t at = 0; at < next.size(); ++at) {
        if (next[at] == Transparent && shown[at] != Transparent)
            bounds.add(at % width, at / width);
    }
    return bounds;
}

// Where the next frame must draw on the shown frame once bounds are cleared.
Bounds changesAfterClearing(const Frame &shown, const Bounds &cleared, const Frame &next, std::size_t width)
{
    Bounds bounds;
    for (std::size_t at = 0; at < next.size(); ++at) {
        const std::size_t x = at % width;
        const std::size_t y = at / width;
        if (cleared.holds(x, y) ? next[at] != Transparent : shown[at] != next[at])
            bounds.add(x, y);
    }
    return bounds;
}

// Stores the bounds of shown, a frame drawn on canvas, with the disposal and the delay, in the
// common palette or, without one, in its own; false when its colours do not fit.
bool putFrame(GifFileType *gif, const Frame &canvas, const Frame &shown, std::size_t width, const Bounds &bounds,
              int disposal, std::size_t delay, const Palette *common)
{
    // The pixels that already show on the canvas are stored transparent, which compresses
    // better, unless that leaves no room in the frame's palette for the transparent index.
    const std::size_t frameWidth = bounds.right - bounds.left;
    std::vector<std::uint32_t> stored;
    Palette own;
    bool fits = false;
    for (const bool leaveShown : {true, false}) {
        stored.clear();
        own.clear();
        bool transparent = disposal == DISPOSE_BACKGROUND;
        fits = true;
        for (std::size_t y = bounds.top; y < bounds.bottom && fits; ++y) {
            for (std::size_t x = bounds.left; x < bounds.right; ++x) {
                const std::size_t at = y * width + x;
                const std::uint32_t colour = leaveShown && canvas[at] == shown[at] ? Transparent : shown[at];
                stored.push_back(colour);
                transparent = transparent || colour == Transparent;
                if (!common && colour != Transparent && own.add(colour) < 0) {
                    fits = false;
                    break;
                }
            }
        }
        fits = fits && (common || !transparent || own.size() < MostColours);
        if (fits)
            break;
    }
    if (!fits)
        return false;

    const Palette &palette = common ? *common : own;
    const int transparentIndex = palette.size() < MostColours ? int(palette.size()) : NO_TRANSPARENT_COLOR;
    const ColourMap ownMap = common ? ColourMap(nullptr, &GifFreeMapObject) : colourMap(own.colours());
    const GraphicsControlBlock control{disposal, false, int(std::min<std::size_t>(delay, 0xffff)), transparentIndex};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK
        || EGifPutImageDesc(gif, int(bounds.left), int(bounds.top), int(frameWidth), int(bounds.bottom - bounds.top),
                            false, ownMap.get())
               != GIF_OK)
        return false;
    std::vector<GifPixelType> row(frameWidth);
    std::uint32_t last = Transparent;
    int lastIndex = transparentIndex;
    for (std::size_t y = 0; y < bounds.bottom - bounds.top; ++y) {
        for (std::size_t x = 0; x < frameWidth; ++x) {
            const std::uint32_t colour = stored[y * frameWidth + x];
            if (colour != last) {
                last = colour;
                lastIndex = colour == Transparent ? transparentIndex : palette.index(colour);
            }
            row[x] = GifPixelType(lastIndex);
        }
        if (EGifPutLine(gif, row.data(), int(frameWidth)) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace

GifWriter::GifWriter(const FileDeadline &deadline)
    : m_deadline(deadline)
{
}

std::vector<unsigned char> GifWriter::write(MagickWand *painted) const
{
    // The canvas and the frames it is compared with are held whole, four copies of the
    // canvas; a canvas too large for them leaves the animation to ImageMagick's encoder.
    try {
        return encode(painted);
    } catch (const std::bad_alloc &) {
        return {};
    }
}

std::vector<unsigned char> GifWriter::encode(MagickWand *painted) const
{
    const std::size_t frames = MagickGetNumberImages(painted);
    MagickSetFirstIterator(painted);
    const std::size_t width = MagickGetImageWidth(painted);
    const std::size_t height = MagickGetImageHeight(painted);
    const std::size_t iterations = MagickGetImageIterations(painted);
    if (frames == 0 || width == 0 || height == 0 || width > 0xffff || height > 0xffff)
        return {};

    // The animation's one palette, with room for the transparent index, when every frame's
    // colours fit in it.
    Palette common;
    bool oneForAll = true;
    std::vector<std::uint32_t> shown;
    for (std::size_t frame = 0; frame < frames && oneForAll; ++frame) {
        MagickSetIteratorIndex(painted, ssize_t(frame));
        if (!exportFrame(painted, width, height, shown) || m_deadline.passed())
            return {};
        std::uint32_t last = Transparent;
        for (const std::uint32_t colour : shown) {
            if (colour == last || colour == Transparent)
                continue;
            last = colour;
            if (common.add(colour) < 0 || common.size() == MostColours) {
                oneForAll = false;
                break;
            }
        }
    }

    std::vector<unsigned char> file;
    int error = 0;
    GifFile gif(EGifOpen(&file, &append, &error), &close);
    if (!gif)
        return {};
    EGifSetGifVersion(gif.get(), true);
    const ColourMap commonMap = oneForAll ? colourMap(common.colours()) : ColourMap(nullptr, &GifFreeMapObject);
    if (EGifPutScreenDesc(gif.get(), int(width), int(height), 8, 0, commonMap.get()) != GIF_OK
        || !putLoopCount(gif.get(), iterations))
        return {};

    // What the canvas shows when the frame is drawn on it.
    Frame canvas(width * height, Transparent);
    Frame first;
    Frame next;
    MagickSetFirstIterator(painted);
    if (!exportFrame(painted, width, height, shown))
        return {};
    first = shown;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if (m_deadline.passed())
            return {};
        MagickSetIteratorIndex(painted, ssize_t(frame));
        const std::size_t ticks = std::max<std::size_t>(MagickGetImageTicksPerSecond(painted), 1);
        const std::size_t delay = 100 * MagickGetImageDelay(painted) / ticks;
        // The frame that follows; the first again after the last, as the animation starts over.
        if (frame + 1 < frames) {
            MagickSetIteratorIndex(painted, ssize_t(frame + 1));
            if (!exportFrame(painted, width, height, next))
                return {};
        } else {
            next = first;
        }

        // The frame stores what changes on the canvas; the first frame all of it, as viewers
        // fill its surroundings as they like.
        Bounds stored = frame == 0 ? Bounds{0, 0, width, height} : changes(canvas, shown, width);
        // The next frame can make a pixel transparent only where the canvas is left clear. Of
        // the ways this frame leaves the canvas, the one is taken after which the two frames
        // store the least: keeping the frame; putting back what was there before it (not after
        // the first, which viewers take differently); clearing its rectangle, widened to all
        // that turns transparent.
        const Bounds toClear = holes(shown, next, width);
        int disposal = DISPOSE_DO_NOT;
        std::size_t least = SIZE_MAX;
        if (toClear.empty())
            least = stored.area() + changes(shown, next, width).area();
        if (frame > 0 && holes(canvas, next, width).empty()) {
            const std::size_t area = stored.area() + changes(canvas, next, width).area();
            if (area < least) {
                least = area;
                disposal = DISPOSE_PREVIOUS;
            }
        }
        Bounds cleared = stored;
        cleared.add(toClear);
        if (least == SIZE_MAX || cleared.area() + changesAfterClearing(shown, cleared, next, width).area() < least) {
            disposal = DISPOSE_BACKGROUND;
            stored = cleared;
        }
        // GIF has no empty frame: a frame that changes nothing stores a pixel.
        if (stored.empty())
            stored = Bounds{0, 0, 1, 1};

        if (!putFrame(gif.get(), canvas, shown, width, stored, disposal, delay, oneForAll ? &common : nullptr))
            return {};
        if (disposal != DISPOSE_PREVIOUS)
            canvas = shown;
        if (disposal == DISPOSE_BACKGROUND) {
            for (std::size_t y = stored.top; y < stored.bottom; ++y)
                std::fill_n(canvas.begin() + ssize_t(y * width + stored.left), stored.right - stored.left, Transparent);
        }
        shown.swap(next);
    }

    if (EGifCloseFile(gif.release(), &error) != GIF_OK)
        return {};
    return file;
}

bool GifWriter::exportFrame(MagickWand *painted, std::size_t width, std::size_t height,
                            std::vector<std::uint32_t> &frame)
{
    if (MagickGetImageWidth(painted) != width || MagickGetImageHeight(painted) != height)
        return false;
    std::vector<unsigned char> rgba(width * height * 4);
    if (!MagickExportImagePixels(painted, 0, 0, width, height, "RGBA", CharPixel, rgba.data()))
        return false;
    frame.resize(width * height);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const unsigned char *pixel = rgba.data() + i * 4;
        if (pixel[3] != 0 && pixel[3] != 0xff)
            return false;
        frame[i] = pixel[3] == 0 ? Transparent
                                 : Opaque | std::uint32_t(pixel[0]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[2];
    }
    return true;
}

