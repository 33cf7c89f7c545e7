#pragma once

#include "converter/formatfence.h"

#include <cstdint>
#include <vector>

// The size a picture's headers claim, read before any decoder sees the bytes: the largest
// frame's width, height and pixel count, and the number of frames. A picture that claims more
// than the limits allow is refused with a plain message, whatever the decoder would have said
// (ImageMagick loses some decoders' words, and a PNG decoder refuses a too large header with
// no word at all). Each field is read as the format's decoder reads it (the first of two
// width tags, bytes it skips skipped, pictures it finds after the first found), so a picture
// the decoder reads within the limits is never refused. What a header does not say stays 0 and
// is left to ImageMagick's own limits. The walk costs at most a few steps per byte of the
// file, and stops as soon as the frames are more than any converter takes.
class DeclaredSize
{
public:
    static DeclaredSize read(FormatFence::Format format, const std::vector<unsigned char> &bytes);

    std::uint64_t widest() const { return m_widest; }
    std::uint64_t tallest() const { return m_tallest; }
    // The frame with the most pixels.
    std::uint64_t largestWidth() const { return m_largestWidth; }
    std::uint64_t largestHeight() const { return m_largestHeight; }
    std::uint64_t largestArea() const { return m_largestWidth * m_largestHeight; }
    // Counted up to one more than the most frames a converter takes.
    std::uint64_t frames() const { return m_frames; }

private:
    DeclaredSize() = default;
    void addFrame(std::uint64_t width, std::uint64_t height);
    // A size every frame is put together at, without a frame of its own.
    void addCanvas(std::uint64_t width, std::uint64_t height);
    bool counted() const;

    void readPng(const std::vector<unsigned char> &bytes);
    void readGif(const std::vector<unsigned char> &bytes);
    void readJpeg(const std::vector<unsigned char> &bytes);
    void readBmp(const std::vector<unsigned char> &bytes);
    void readTiff(const std::vector<unsigned char> &bytes, bool big);
    void readWebP(const std::vector<unsigned char> &bytes);
    void readIco(const std::vector<unsigned char> &bytes);

    std::uint64_t m_widest = 0;
    std::uint64_t m_tallest = 0;
    std::uint64_t m_largestWidth = 0;
    std::uint64_t m_largestHeight = 0;
    std::uint64_t m_frames = 0;
};
