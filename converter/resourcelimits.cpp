#include "converter/resourcelimits.h"

#include "converter/declaredsize.h"
#include "converter/magickapi.h"

namespace {

std::string pixels(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string megapixels(std::uint64_t area)
{
    return std::to_string((area + 500000) / 1000000) + " megapixels";
}

} // namespace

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
    m_width = MagickGetResourceLimit(WidthResource);
    m_height = MagickGetResourceLimit(HeightResource);
    m_area = MagickGetResourceLimit(AreaResource);
    m_frames = MagickGetResourceLimit(ListLengthResource);
}

std::string ResourceLimits::exceeded(const DeclaredSize &size) const
{
    if (size.frames() > m_frames)
        return "the picture has " + std::to_string(size.frames()) + " frames; at most "
               + std::to_string(m_frames) + " are converted";
    if (size.widest() > m_width || size.tallest() > m_height)
        return "the picture is " + pixels(size.widest(), size.tallest()) + "; at most "
               + pixels(m_width, m_height) + " are converted";
    if (size.largestArea() > m_area)
        return "the picture is " + pixels(size.largestWidth(), size.largestHeight()) + ", "
               + megapixels(size.largestArea()) + "; at most " + megapixels(m_area) + " are converted";
    return std::string();
}
