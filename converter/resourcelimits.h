#pragma once

#include "protocol/protocol.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

class DeclaredSize;

// What one file may cost the converter, set in ImageMagick by the converter itself whatever
// the environment asks for. A system policy may hold lower limits; those stay in force, and
// apply() reads back the limits that hold.
//
// A 16384-pixel side holds any camera's picture and any poster scan; 128 megapixels is such a
// picture of about 8 by 16 thousand pixels. ImageMagick keeps a pixel in 8 to 10 bytes; it
// gets 512 MiB of memory for them (about 60 megapixels) and nothing else: it would keep more in
// memory-mapped files and then on disk, but the locked-down converter has no file system (see
// LockDown), so both are shut, and a picture that needs more fails at once with the memory it
// may have rather than with a file ImageMagick could not make. 10000 frames are minutes of
// animation. 60 seconds of processor time (all threads together) are many times what the
// largest allowed picture takes (a 49-megapixel PNG takes about 2.5 s), and stop a file that
// makes a decoder crawl.
class ResourceLimits
{
public:
    static constexpr std::uint64_t Width = 16384;
    static constexpr std::uint64_t Height = 16384;
    static constexpr std::uint64_t Area = ConverterProtocol::LargestArea;
    static constexpr std::uint64_t Memory = std::uint64_t(512) << 20;
    static constexpr std::uint64_t Map = 0;
    static constexpr std::uint64_t Disk = 0;
    static constexpr std::uint64_t Frames = 10000;
    // The largest allowed picture stored without compression, at 16 bits for each of red, green,
    // blue and alpha: 128 megapixels of 8 bytes.
    static constexpr std::size_t FileSize = std::size_t(1) << 30;

    // The processor time one file may take: as the environment says (see protocol.h), or 60
    // seconds.
    static std::chrono::milliseconds timePerFile();

    // Sets the limits in ImageMagick. ImageMagick's own time limit is lifted: it counts from
    // the first picture of the process, not per file, and ends the process when it runs out.
    void apply();

    // Why a picture of this size is refused; empty when it is not.
    std::string exceeded(const DeclaredSize &size) const;
    // The limit a failure of ImageMagick's came from, named with its value in force; empty when
    // it came from none. ImageMagick reports a limit it hit as a resource-limit error; or, when
    // an encoder then finds no pixels to write, with that encoder's words ("No IDATs written
    // into file"), which name no limit at all; or, in some decoders, with no words at all, which
    // for a picture whose pixels (area of them) need more than its memory means the memory.
    std::string exhausted(bool limitError, const std::string &words, std::uint64_t area) const;

private:
    std::uint64_t m_width = Width;
    std::uint64_t m_height = Height;
    std::uint64_t m_area = Area;
    std::uint64_t m_frames = Frames;
    std::uint64_t m_memory = Memory;
};
