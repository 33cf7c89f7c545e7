#include "converter/declaredsize.h"

#include "converter/resourcelimits.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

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

// The TIFF decoder (libtiff) takes no directory of more entries; it is no directory at all.
constexpr std::uint64_t MostTiffEntries = 4096;

// A TIFF width or height as libtiff reads it: one value of any whole-number type, signed ones
// only when not negative, and none beyond 32 bits. False when libtiff would refuse the entry,
// and with it the directory.
bool tiffDimension(const Bytes &bytes, std::uint64_t entry, bool bigEndian, bool bigTiff, std::uint64_t &value)
{
    const std::uint64_t type = number(bytes, entry + 2, 2, bigEndian);
    const int countSize = bigTiff ? 8 : 4;
    if (number(bytes, entry + 4, countSize, bigEndian) != 1)
        return false;
    int size = 0;
    bool isSigned = false;
    switch (type) {
    case 1: // BYTE
        size = 1;
        break;
    case 6: // SBYTE
        size = 1;
        isSigned = true;
        break;
    case 3: // SHORT
        size = 2;
        break;
    case 8: // SSHORT
        size = 2;
        isSigned = true;
        break;
    case 4:  // LONG
    case 13: // IFD
        size = 4;
        break;
    case 9: // SLONG
        size = 4;
        isSigned = true;
        break;
    case 16: // LONG8
    case 18: // IFD8
        size = 8;
        break;
    case 17: // SLONG8
        size = 8;
        isSigned = true;
        break;
    default:
        return false;
    }
    // A value that does not fit in the entry lies where the entry points.
    std::uint64_t at = entry + 4 + std::uint64_t(countSize);
    if (size > countSize) {
        at = number(bytes, at, countSize, bigEndian);
        if (!fits(bytes, at, std::uint64_t(size)))
            return false;
    }
    value = number(bytes, at, size, bigEndian);
    const std::uint64_t signBit = std::uint64_t(1) << (8 * size - 1);
    if (isSigned && (value & signBit))
        return false;
    return value <= 0xffffffff;
}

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
    ++m_frames;
    addCanvas(width, height);
}

void DeclaredSize::addCanvas(std::uint64_t width, std::uint64_t height)
{
    // Far beyond any limit, and small enough that their product stays a number.
    constexpr std::uint64_t Huge = 0xffffffff;
    width = std::min(width, Huge);
    height = std::min(height, Huge);
    m_widest = std::max(m_widest, width);
    m_tallest = std::max(m_tallest, height);
    if (width * height > largestArea()) {
        m_largestWidth = width;
        m_largestHeight = height;
    }
}

bool DeclaredSize::counted() const
{
    return m_frames > ResourceLimits::Frames;
}

// The header chunk comes first, right after the signature.
void DeclaredSize::readPng(const Bytes &bytes)
{
    if (holds(bytes, 12, "IHDR", 4) && fits(bytes, 16, 8))
        addFrame(big(bytes, 16, 4), big(bytes, 20, 4));
}

// Every frame has an image descriptor; the blocks between them are skipped by their sizes,
// and a byte that begins no block is skipped alone, as the decoder skips it. The frames of an
// animation are put together at the logical screen's size.
void DeclaredSize::readGif(const Bytes &bytes)
{
    if (!fits(bytes, 10, 3))
        return;
    std::uint64_t at = 13;
    if (bytes[10] & 0x80)
        at += 3u << ((bytes[10] & 7) + 1);
    while (fits(bytes, at, 1) && !counted()) {
        unsigned char block = bytes[at++];
        if (block == ';')
            break;
        if (block == '!') {
            if (!fits(bytes, at, 1))
                break;
            block = bytes[at]; // the label: the decoder goes on to a descriptor when it is ','
            at = skipSubBlocks(bytes, at + 1);
        }
        if (block != ',')
            continue;
        if (!fits(bytes, at, 9))
            break;
        addFrame(little(bytes, at + 4, 2), little(bytes, at + 6, 2));
        const unsigned char flags = bytes[at + 8];
        at += 9;
        if (flags & 0x80)
            at += 3u << ((flags & 7) + 1);
        at = skipSubBlocks(bytes, at + 1); // after the code size
    }
    if (m_frames > 1)
        addCanvas(little(bytes, 6, 2), little(bytes, 8, 2));
}

// The frame header (SOFn) follows some segments that are skipped by their lengths; as the
// decoder does, bytes before a marker that are none are skipped.
void DeclaredSize::readJpeg(const Bytes &bytes)
{
    std::uint64_t at = 2;
    for (;;) {
        while (at < bytes.size() && bytes[at] != 0xff)
            ++at;
        if (!fits(bytes, at, 2))
            break;
        const unsigned char marker = bytes[at + 1];
        if (marker == 0xff) { // fill
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) // no marker, or no length
            continue;
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda) // a second start, the end, or the scan before any frame
            break;
        const bool frameHeader = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frameHeader) {
            if (fits(bytes, at, 7))
                addFrame(big(bytes, at + 5, 2), big(bytes, at + 3, 2));
            break;
        }
        if (!fits(bytes, at, 2))
            break;
        at += big(bytes, at, 2);
    }
}

// The decoder reads one bitmap after the other for as long as another file header follows
// the pixels of the one before. The fence let through only bitmaps long enough for the first
// one's sizes.
void DeclaredSize::readBmp(const Bytes &bytes)
{
    std::uint64_t at = 0;
    while (holds(bytes, at, "BM", 2) && fits(bytes, at + 14, 4) && !counted()) {
        const std::uint64_t info = at + 14;
        const std::uint64_t headerSize = little(bytes, info, 4);
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        std::uint64_t bits = 0;
        std::uint64_t compression = 0;
        if (headerSize == 12 && fits(bytes, info, 12)) { // OS/2 1.x: 16-bit sizes
            width = little(bytes, info + 4, 2);
            height = little(bytes, info + 6, 2);
            bits = little(bytes, info + 10, 2);
        } else if (fits(bytes, info, 20)) {
            width = magnitude(bytes, info + 4);
            height = magnitude(bytes, info + 8);
            bits = little(bytes, info + 14, 2);
            compression = little(bytes, info + 16, 4);
        } else {
            break;
        }
        addFrame(width, height);
        // Where packed pixels end, only their decoder knows.
        if (compression != 0 && compression != 3 && compression != 6)
            break;
        const std::uint64_t rowBytes = (std::min<std::uint64_t>(width, 0xffffffff) * std::min<std::uint64_t>(bits, 64) + 31) / 32 * 4;
        // The pixels come after the headers, wherever the file header says they begin.
        const std::uint64_t pixels = std::max<std::uint64_t>(little(bytes, at + 10, 4), 14 + std::max<std::uint64_t>(headerSize, 12));
        if (height != 0 && rowBytes > bytes.size() / height)
            break;
        at += pixels + rowBytes * height;
    }
}

// Each directory of the chain is a frame, as libtiff reads it: its width and height are the
// first tags 256 and 257; the chain ends at a directory libtiff refuses (more entries than it
// takes, a size it cannot read, no size at all) and where it comes round to a directory
// already read. The entries examined in all directories together are at most what the file
// could hold side by side, so directories that overlap cost no more than a file of that size.
void DeclaredSize::readTiff(const Bytes &bytes, bool bigTiff)
{
    const bool bigEndian = bytes[0] == 'M';
    const int countSize = bigTiff ? 8 : 2;
    const int offsetSize = bigTiff ? 8 : 4;
    const std::uint64_t entrySize = bigTiff ? 20 : 12;
    std::uint64_t budget = bytes.size() / entrySize;
    std::uint64_t directory = fits(bytes, 4, std::uint64_t(bigTiff ? 12 : 4))
                                  ? number(bytes, bigTiff ? 8 : 4, offsetSize, bigEndian)
                                  : 0;
    std::unordered_set<std::uint64_t> seen;
    while (directory != 0 && !counted() && seen.insert(directory).second
           && fits(bytes, directory, std::uint64_t(countSize))) {
        const std::uint64_t entries = number(bytes, directory, countSize, bigEndian);
        const std::uint64_t first = directory + std::uint64_t(countSize);
        if (entries > MostTiffEntries || !fits(bytes, first, entries * entrySize))
            break;
        bool hasWidth = false;
        bool hasHeight = false;
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        bool refused = false;
        for (std::uint64_t i = 0; i < entries && !(hasWidth && hasHeight) && !refused; ++i) {
            if (budget-- == 0)
                return;
            const std::uint64_t entry = first + i * entrySize;
            const std::uint64_t tag = number(bytes, entry, 2, bigEndian);
            if (tag == 256 && !hasWidth) {
                hasWidth = true;
                refused = !tiffDimension(bytes, entry, bigEndian, bigTiff, width);
            } else if (tag == 257 && !hasHeight) {
                hasHeight = true;
                refused = !tiffDimension(bytes, entry, bigEndian, bigTiff, height);
            }
        }
        if (refused || !(hasWidth || hasHeight))
            break;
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
        for (std::uint64_t at = 12; fits(bytes, at, 8) && frames <= ResourceLimits::Frames;) {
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
// each, or PNG files, whose header says theirs. The decoder takes an entry for a PNG file by
// its first four bytes alone and puts the rest of the signature back itself.
void DeclaredSize::readIco(const Bytes &bytes)
{
    const std::uint64_t count = little(bytes, 4, 2);
    for (std::uint64_t i = 0; i < count && !counted(); ++i) {
        const std::uint64_t entry = 6 + 16 * i;
        if (!fits(bytes, entry, 16))
            break;
        const std::uint64_t data = little(bytes, entry + 12, 4);
        if (holds(bytes, data, "\x89PNG", 4) && fits(bytes, data + 16, 8))
            addFrame(big(bytes, data + 16, 4), big(bytes, data + 20, 4));
        else
            addFrame(bytes[entry] == 0 ? 256 : bytes[entry], bytes[entry + 1] == 0 ? 256 : bytes[entry + 1]);
    }
}
