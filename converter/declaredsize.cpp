#include "converter/declaredsize.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

using Bytes = std::vector<unsigned char>;

bool fits(const Bytes &bytes, std::uint64_t at, std::uint64_t count)
{
    return at <= bytes.size() && count <= bytes.size() - at;
}

// An unsigned number of count bytes at a place that fits().
std::uint64_t number(const Bytes &bytes, std::uint64_t at, int count, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int index = bigEndian ? i : count - 1 - i;
        value = (value << 8) | bytes[std::size_t(at) + std::size_t(index)];
    }
    return value;
}

std::uint64_t little(const Bytes &bytes, std::uint64_t at, int count)
{
    return number(bytes, at, count, false);
}

std::uint64_t big(const Bytes &bytes, std::uint64_t at, int count)
{
    return number(bytes, at, count, true);
}

bool holds(const Bytes &bytes, std::uint64_t at, const char *text, std::size_t size)
{
    return fits(bytes, at, size) && std::memcmp(bytes.data() + at, text, size) == 0;
}

// The magnitude of a signed 32-bit little-endian number (bitmaps store rows bottom-up as a
// negative height).
std::uint64_t magnitude(const Bytes &bytes, std::uint64_t at)
{
    const auto value = std::int64_t(std::int32_t(std::uint32_t(little(bytes, at, 4))));
    return std::uint64_t(value < 0 ? -value : value);
}

// Past a run of GIF data sub-blocks, which ends with an empty one.
std::uint64_t skipSubBlocks(const Bytes &bytes, std::uint64_t at)
{
    while (fits(bytes, at, 1)) {
        const std::uint64_t size = bytes[at];
        at += 1 + size;
        if (size == 0)
            break;
    }
    return at;
}

// A TIFF reader walks a chain of directories; a chain that runs in a circle or goes on
// beyond any picture's frames is not followed further.
constexpr std::uint64_t LongestDirectoryChain = 1u << 16;

} // namespace

DeclaredSize DeclaredSize::read(FormatFence::Format format, const std::vector<unsigned char> &bytes)
{
    DeclaredSize size;
    switch (format) {
    case FormatFence::Format::Png:
        size.readPng(bytes);
        break;
    case FormatFence::Format::Gif:
        size.readGif(bytes);
        break;
    case FormatFence::Format::Jpeg:
        size.readJpeg(bytes);
        break;
    case FormatFence::Format::Bmp:
        size.readBmp(bytes);
        break;
    case FormatFence::Format::Tiff:
        size.readTiff(bytes, false);
        break;
    case FormatFence::Format::BigTiff:
        size.readTiff(bytes, true);
        break;
    case FormatFence::Format::WebP:
        size.readWebP(bytes);
        break;
    case FormatFence::Format::Ico:
        size.readIco(bytes);
        break;
    case FormatFence::Format::None:
        break;
    }
    return size;
}

void DeclaredSize::addFrame(std::uint64_t width, std::uint64_t height)
{
    // Far beyond any limit, and small enough that their product stays a number.
    constexpr std::uint64_t Huge = 0xffffffff;
    width = std::min(width, Huge);
    height = std::min(height, Huge);
    ++m_frames;
    m_widest = std::max(m_widest, width);
    m_tallest = std::max(m_tallest, height);
    if (width * height > largestArea()) {
        m_largestWidth = width;
        m_largestHeight = height;
    }
}

// The header chunk comes first, right after the signature.
void DeclaredSize::readPng(const Bytes &bytes)
{
    if (holds(bytes, 12, "IHDR", 4) && fits(bytes, 16, 8))
        addFrame(big(bytes, 16, 4), big(bytes, 20, 4));
}

// Every frame has an image descriptor; the blocks between them are skipped by their sizes.
void DeclaredSize::readGif(const Bytes &bytes)
{
    if (!fits(bytes, 10, 3))
        return;
    std::uint64_t at = 13;
    if (bytes[10] & 0x80)
        at += 3u << ((bytes[10] & 7) + 1);
    while (fits(bytes, at, 1)) {
        const unsigned char block = bytes[at];
        if (block == 0x2c) {
            if (!fits(bytes, at, 10))
                break;
            addFrame(little(bytes, at + 5, 2), little(bytes, at + 7, 2));
            const unsigned char flags = bytes[at + 9];
            at += 10;
            if (flags & 0x80)
                at += 3u << ((flags & 7) + 1);
            at = skipSubBlocks(bytes, at + 1); // after the code size
        } else if (block == 0x21) {
            at = skipSubBlocks(bytes, at + 2); // after the label
        } else {
            break; // the trailer, or bytes that are no block
        }
    }
}

// The frame header (SOFn) follows some segments that are skipped by their lengths.
void DeclaredSize::readJpeg(const Bytes &bytes)
{
    std::uint64_t at = 2;
    while (fits(bytes, at, 4) && bytes[at] == 0xff) {
        const unsigned char marker = bytes[at + 1];
        if (marker == 0xff) { // fill
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) // the end, or the scan before any frame header
            break;
        const bool frameHeader = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frameHeader) {
            if (fits(bytes, at + 5, 4))
                addFrame(big(bytes, at + 7, 2), big(bytes, at + 5, 2));
            break;
        }
        at += 2 + big(bytes, at + 2, 2);
    }
}

// The fence let through only bitmaps long enough for the sizes.
void DeclaredSize::readBmp(const Bytes &bytes)
{
    const std::uint64_t headerSize = little(bytes, 14, 4);
    if (headerSize == 12)
        addFrame(little(bytes, 18, 2), little(bytes, 20, 2)); // OS/2 1.x: 16-bit sizes
    else
        addFrame(magnitude(bytes, 18), magnitude(bytes, 22));
}

// Each directory of the chain is a frame; its width and height are tags 256 and 257.
void DeclaredSize::readTiff(const Bytes &bytes, bool bigTiff)
{
    const bool bigEndian = bytes[0] == 'M';
    const int countSize = bigTiff ? 8 : 2;
    const int offsetSize = bigTiff ? 8 : 4;
    const std::uint64_t entrySize = bigTiff ? 20 : 12;
    std::uint64_t directory = fits(bytes, 4, std::uint64_t(bigTiff ? 12 : 4))
                                  ? number(bytes, bigTiff ? 8 : 4, offsetSize, bigEndian)
                                  : 0;
    std::set<std::uint64_t> seen;
    while (directory != 0 && seen.size() < LongestDirectoryChain && seen.insert(directory).second
           && fits(bytes, directory, std::uint64_t(countSize))) {
        const std::uint64_t entries = number(bytes, directory, countSize, bigEndian);
        const std::uint64_t first = directory + std::uint64_t(countSize);
        if (entries > bytes.size() / entrySize || !fits(bytes, first, entries * entrySize))
            break;
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t entry = first + i * entrySize;
            const std::uint64_t tag = number(bytes, entry, 2, bigEndian);
            if (tag != 256 && tag != 257)
                continue;
            const std::uint64_t type = number(bytes, entry + 2, 2, bigEndian);
            const std::uint64_t value = entry + 4 + std::uint64_t(offsetSize);
            const int valueSize = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0; // SHORT, LONG, LONG8
            if (valueSize == 0 || valueSize > offsetSize)
                continue;
            (tag == 256 ? width : height) = number(bytes, value, valueSize, bigEndian);
        }
        addFrame(width, height);
        const std::uint64_t next = first + entries * entrySize;
        directory = fits(bytes, next, std::uint64_t(offsetSize)) ? number(bytes, next, offsetSize, bigEndian) : 0;
    }
}

// The canvas of the extended format (VP8X), or the size in a simple file's only frame; an
// animation has a chunk per frame.
void DeclaredSize::readWebP(const Bytes &bytes)
{
    if (holds(bytes, 12, "VP8X", 4) && fits(bytes, 24, 6)) {
        std::uint64_t frames = 0;
        for (std::uint64_t at = 12; fits(bytes, at, 8);) {
            const std::uint64_t size = little(bytes, at + 4, 4);
            if (holds(bytes, at, "ANMF", 4))
                ++frames;
            at += 8 + size + (size & 1);
        }
        addFrame(1 + little(bytes, 24, 3), 1 + little(bytes, 27, 3));
        m_frames = std::max<std::uint64_t>(frames, 1);
    } else if (holds(bytes, 12, "VP8 ", 4) && fits(bytes, 26, 4)) {
        addFrame(little(bytes, 26, 2) & 0x3fff, little(bytes, 28, 2) & 0x3fff);
    } else if (holds(bytes, 12, "VP8L", 4) && fits(bytes, 21, 4)) {
        const std::uint64_t bits = little(bytes, 21, 4);
        addFrame(1 + (bits & 0x3fff), 1 + ((bits >> 14) & 0x3fff));
    }
}

// An icon is a directory of pictures: small bitmaps, whose sizes the directory holds in a byte
// each, or PNG files, whose header says theirs.
void DeclaredSize::readIco(const Bytes &bytes)
{
    const std::uint64_t count = little(bytes, 4, 2);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = 6 + 16 * i;
        if (!fits(bytes, entry, 16))
            break;
        const std::uint64_t data = little(bytes, entry + 12, 4);
        if (holds(bytes, data, "\x89PNG\r\n\x1a\n", 8) && holds(bytes, data + 12, "IHDR", 4) && fits(bytes, data + 16, 8))
            addFrame(big(bytes, data + 16, 4), big(bytes, data + 20, 4));
        else
            addFrame(bytes[entry] == 0 ? 256 : bytes[entry], bytes[entry + 1] == 0 ? 256 : bytes[entry + 1]);
    }
}
