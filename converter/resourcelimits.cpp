/*
 * Sets ImageMagick's resource limits from the class constants, reads back the limits that actually
 * hold, and turns them into plain-language reasons why a picture is refused. Until apply() has
 * run, the members still hold the constants, so messages from exceeded() and exhausted() name the
 * limits in force only after it. exceeded() judges a picture's declared size before it is decoded.
 * exhausted() interprets a failure that ImageMagick has already reported, using its error words
 * and the picture's pixel count.
 */
#include "converter/resourcelimits.h"

#include "converter/declaredsize.h"
#include "converter/magickapi.h"
#include "protocol/protocol.h"

#include <cstdlib>

namespace {

std::string pixels(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string megapixels(std::uint64_t area)
{
    // Rounds to the nearest megapixel: 1,499,999 pixels reads "1 megapixels" and 1,500,000 reads
    // "2 megapixels".
    return std::to_string((area + 500000) / 1000000) + " megapixels";
}

std::string bytes(std::uint64_t count)
{
    constexpr std::uint64_t MiB = std::uint64_t(1) << 20;
    constexpr std::uint64_t GiB = std::uint64_t(1) << 30;
    // Only whole gibibytes read as GiB; anything else rounds to the nearest MiB, so 1.5 GiB reads
    // "1536 MiB".
    if (count >= GiB && count % GiB == 0)
        return std::to_string(count / GiB) + " GiB";
    return std::to_string((count + MiB / 2) / MiB) + " MiB";
}

bool mentions(const std::string &words, const char *symptom)
{
    // A plain, case-sensitive substring search, so each symptom must match ImageMagick's wording
    // letter for letter.
    return words.find(symptom) != std::string::npos;
}

} // namespace

std::chrono::milliseconds ResourceLimits::timePerFile()
{
    return std::chrono::milliseconds(ConverterProtocol::timePerFile(std::getenv(ConverterProtocol::TimePerFileVariable)));
}

void ResourceLimits::apply()
{
    MagickSetResourceLimit(WidthResource, Width);
    MagickSetResourceLimit(HeightResource, Height);
    MagickSetResourceLimit(AreaResource, Area);
    MagickSetResourceLimit(MemoryResource, Memory);
    MagickSetResourceLimit(MapResource, Map);
    MagickSetResourceLimit(DiskResource, Disk);
    MagickSetResourceLimit(ListLengthResource, Frames);
    MagickSetResourceLimit(TimeResource, MagickResourceInfinity);
    // Only width, height, area, frames and memory are read back, because only these appear in
    // messages.
    m_width = MagickGetResourceLimit(WidthResource);
    m_height = MagickGetResourceLimit(HeightResource);
    m_area = MagickGetResourceLimit(AreaResource);
    m_frames = MagickGetResourceLimit(ListLengthResource);
    m_memory = MagickGetResourceLimit(MemoryResource);
}

std::string ResourceLimits::exceeded(const DeclaredSize &size) const
{
    // Frames are checked first, so a picture over several limits is named by its frame count. A
    // count above the Frames constant is shown as "more than 10000" rather than as the number
    // itself.
    if (size.frames() > m_frames) {
        const std::string count = size.frames() > Frames ? "more than " + std::to_string(Frames)
                                                         : std::to_string(size.frames());
        return "the picture has " + count + " frames; at most " + std::to_string(m_frames) + " are converted";
    }
    // Each side is compared on its own, so 20000 x 100 is refused even though its area is small.
    if (size.widest() > m_width || size.tallest() > m_height)
        return "the picture is " + pixels(size.widest(), size.tallest()) + "; at most "
               + pixels(m_width, m_height) + " are converted";
    // Reached only when both sides fit, and it names the dimensions of the frame with the largest
    // area.
    if (size.largestArea() > m_area)
        return "the picture is " + pixels(size.largestWidth(), size.largestHeight()) + ", "
               + megapixels(size.largestArea()) + "; at most " + megapixels(m_area) + " are converted";
    return std::string();
}

std::string ResourceLimits::exhausted(bool limitError, const std::string &words, std::uint64_t area) const
{
    // The width-or-height and list-length messages are matched first, so they are named as those
    // limits rather than as memory.
    if (mentions(words, "width or height exceeds limit"))
        return "the picture is wider or taller than ImageMagick may take here (" + pixels(m_width, m_height) + ")";
    if (mentions(words, "list length exceeds limit"))
        return "the picture has more frames than ImageMagick may take here (" + std::to_string(m_frames) + ")";
    // With no words at all, memory is blamed only when the pixels outgrow it. With an 8-byte
    // PixelPacket and 512 MiB, that means more than 67,108,864 pixels. Dividing, rather than
    // multiplying the area, keeps the product from overflowing.
    const bool shortOfMemory = limitError || mentions(words, "No IDATs written") || mentions(words, "cache resources exhausted")
                               || mentions(words, "memory allocation failed") || mentions(words, "unable to extend")
                               || (words.empty() && area > m_memory / sizeof(PixelPacket));
    if (!shortOfMemory)
        return std::string();
    // Names the memory limit read back by apply(), rounded by bytes().
    return "the picture needs more memory than ImageMagick may use here (" + bytes(m_memory)
           + " of memory; the converter keeps no pixels on disk)";
}
