#include "converter/pngwriter.h"

#include "converter/magickhandles.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// libdeflate's level: the first of its thorough levels. ImageMagick has zlib compress filtered
// rows with its Z_FILTERED strategy, which libdeflate has not: its quick levels (up to 9) give
// large photo-like pictures about 2 % larger than zlib's, this one about the same size in a
// third of mogrify's time (bench/converter_bench.sh).
constexpr int Level = 10;
// The compressed rows go in IDAT chunks of at most this size, so that a reader that streams
// the file need not hold one chunk of the whole picture.
constexpr std::size_t LargestChunk = std::size_t(1) << 20;
constexpr std::uint32_t PaletteType = 3;

enum Filter : unsigned char { None, Sub, Up, Average, Paeth };

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;
using Decompressor = std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>;

std::uint32_t bigEndian(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

void putBigEndian(std::vector<unsigned char> &out, std::uint32_t value)
{
    const unsigned char bytes[4] = {(unsigned char)(value >> 24), (unsigned char)(value >> 16),
                                    (unsigned char)(value >> 8), (unsigned char)value};
    out.insert(out.end(), bytes, bytes + 4);
}

void putChunk(std::vector<unsigned char> &out, const char *type, const unsigned char *data, std::size_t length)
{
    putBigEndian(out, std::uint32_t(length));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    putBigEndian(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

unsigned char paethPredictor(int left, int above, int aboveLeft)
{
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toAboveLeft = std::abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft)
        return (unsigned char)left;
    return (unsigned char)(toAbove <= toAboveLeft ? above : aboveLeft);
}

// The bytes taken as signed values, their magnitudes summed: libpng's measure of a filtered row.
std::uint64_t magnitudes(const unsigned char *bytes, std::size_t size)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += unsigned(std::abs(int(static_cast<signed char>(bytes[i]))));
    return sum;
}

// One row filtered with each filter, and the one libpng's heuristic takes: the least sum of
// magnitudes, the first of equal sums.
class RowFilters
{
public:
    RowFilters(std::size_t rowBytes, std::size_t pixelBytes)
        : m_size(rowBytes)
        , m_pixelBytes(pixelBytes)
    {
        for (std::size_t f = None; f <= Paeth; ++f) {
            m_candidates[f].resize(rowBytes + 1);
            m_candidates[f][0] = (unsigned char)f;
        }
    }

    // The row (without its filter byte) filtered best, with its filter byte; above is the
    // row before, unfiltered (zeros for the first).
    const std::vector<unsigned char> &best(const unsigned char *row, const unsigned char *above)
    {
        const std::size_t size = m_size;
        const std::size_t bpp = m_pixelBytes;
        unsigned char *sub = m_candidates[Sub].data() + 1;
        unsigned char *up = m_candidates[Up].data() + 1;
        unsigned char *average = m_candidates[Average].data() + 1;
        unsigned char *paeth = m_candidates[Paeth].data() + 1;
        std::memcpy(m_candidates[None].data() + 1, row, size);
        // The first pixel has nothing at its left: its left and above-left bytes count as 0.
        for (std::size_t i = 0; i < bpp; ++i) {
            sub[i] = row[i];
            up[i] = (unsigned char)(row[i] - above[i]);
            average[i] = (unsigned char)(row[i] - (above[i] >> 1));
            paeth[i] = (unsigned char)(row[i] - above[i]);
        }
        for (std::size_t i = bpp; i < size; ++i)
            sub[i] = (unsigned char)(row[i] - row[i - bpp]);
        for (std::size_t i = bpp; i < size; ++i)
            up[i] = (unsigned char)(row[i] - above[i]);
        for (std::size_t i = bpp; i < size; ++i)
            average[i] = (unsigned char)(row[i] - ((row[i - bpp] + above[i]) >> 1));
        for (std::size_t i = bpp; i < size; ++i)
            paeth[i] = (unsigned char)(row[i] - paethPredictor(row[i - bpp], above[i], above[i - bpp]));

        std::size_t chosen = None;
        std::uint64_t least = UINT64_MAX;
        for (std::size_t f = None; f <= Paeth; ++f) {
            const std::uint64_t sum = magnitudes(m_candidates[f].data() + 1, size);
            if (sum < least) {
                least = sum;
                chosen = f;
            }
        }
        return m_candidates[chosen];
    }

private:
    std::size_t m_size;
    std::size_t m_pixelBytes;
    std::array<std::vector<unsigned char>, Paeth + 1> m_candidates;
};

std::vector<unsigned char> storeAnew(const unsigned char *file, std::size_t length)
{
    if (length < sizeof Signature || std::memcmp(file, Signature, sizeof Signature) != 0)
        return {};
    // The chunks before the rows, the stored rows themselves, and the chunks after them.
    std::size_t rowsStart = 0, rowsEnd = 0, end = sizeof Signature;
    std::vector<unsigned char> stored;
    std::uint32_t width = 0, height = 0, depth = 0, type = 0;
    bool header = false, ended = false;
    for (std::size_t &at = end; !ended;) {
        if (length - at < 12)
            return {};
        const std::size_t size = bigEndian(file + at);
        if (size > length - at - 12)
            return {};
        const unsigned char *kind = file + at + 4;
        const unsigned char *data = file + at + 8;
        if (std::memcmp(kind, "IHDR", 4) == 0 && size == 13) {
            width = bigEndian(data);
            height = bigEndian(data + 4);
            depth = data[8];
            type = data[9];
            // Compression and filter method 0, no interlacing.
            if (data[10] != 0 || data[11] != 0 || data[12] != 0)
                return {};
            header = true;
        } else if (std::memcmp(kind, "IDAT", 4) == 0) {
            if (rowsStart == 0)
                rowsStart = at;
            else if (rowsEnd != at)
                return {};
            rowsEnd = at + 12 + size;
            stored.insert(stored.end(), data, data + size);
        } else if (std::memcmp(kind, "IEND", 4) == 0) {
            ended = true;
        }
        at += 12 + size;
    }
    if (!header || rowsStart == 0 || width == 0 || height == 0)
        return {};

    std::size_t channels = 0;
    switch (type) {
    case 0: channels = 1; break;          // grey
    case 2: channels = 3; break;          // RGB
    case PaletteType: channels = 1; break;
    case 4: channels = 2; break;          // grey and alpha
    case 6: channels = 4; break;          // RGBA
    default: return {};
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return {};
    const std::size_t bits = channels * depth;
    const std::size_t rowBytes = (std::size_t(width) * bits + 7) / 8;
    const std::size_t pixelBytes = std::max<std::size_t>(1, bits / 8);
    const std::size_t rawSize = (rowBytes + 1) * height;

    // Neither buffer is cleared first: each is filled whole before it is read.
    const std::unique_ptr<unsigned char[]> raw(new unsigned char[rawSize]);
    const Decompressor decompressor(libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!decompressor)
        throw std::bad_alloc();
    if (libdeflate_zlib_decompress(decompressor.get(), stored.data(), stored.size(), raw.get(), rawSize, nullptr)
        != LIBDEFLATE_SUCCESS)
        return {};
    stored = std::vector<unsigned char>();

    // Each row is filtered in place; the row above is kept as it was before.
    // Palette pictures and those of less than 8 bits a pixel compress best unfiltered.
    const bool adaptive = type != PaletteType && depth >= 8;
    RowFilters filters(rowBytes, pixelBytes);
    std::vector<unsigned char> above(rowBytes, 0), current(rowBytes);
    for (std::size_t y = 0; y < height; ++y) {
        unsigned char *row = raw.get() + y * (rowBytes + 1);
        if (row[0] != None)
            return {};
        if (adaptive) {
            std::memcpy(current.data(), row + 1, rowBytes);
            const std::vector<unsigned char> &best = filters.best(current.data(), above.data());
            std::memcpy(row, best.data(), best.size());
            above.swap(current);
        }
    }

    const Compressor compressor(libdeflate_alloc_compressor(Level), &libdeflate_free_compressor);
    if (!compressor)
        throw std::bad_alloc();
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);
    const std::unique_ptr<unsigned char[]> compressed(new unsigned char[bound]);
    const std::size_t compressedSize = libdeflate_zlib_compress(compressor.get(), raw.get(), rawSize, compressed.get(), bound);
    if (compressedSize == 0)
        return {};

    std::vector<unsigned char> out;
    out.reserve(end - (rowsEnd - rowsStart) + compressedSize + 12 * (compressedSize / LargestChunk + 1));
    out.insert(out.end(), file, file + rowsStart);
    for (std::size_t at = 0; at < compressedSize; at += LargestChunk)
        putChunk(out, "IDAT", compressed.get() + at, std::min(LargestChunk, compressedSize - at));
    out.insert(out.end(), file + rowsEnd, file + end);
    return out;
}

} // namespace

bool PngWriter::writes(const std::string &coder)
{
    static const std::array<const char *, 7> coders{"PNG", "PNG8", "PNG24", "PNG32", "PNG48", "PNG64", "PNG00"};
    return std::find(coders.begin(), coders.end(), coder) != coders.end();
}

std::vector<unsigned char> PngWriter::write(MagickWand *picture) const
{
    // ImageMagick's PNG encoder takes the quality's tens as zlib's level and its units as the
    // filter: 1 with level 0 stores the rows as they are, unfiltered, which costs little more
    // than copying them.
    // (The wand's quality, not the picture's, is the encoder's.)
    const std::size_t quality = MagickGetCompressionQuality(picture);
    if (!MagickSetCompressionQuality(picture, 1) || !MagickSetOption(picture, "png:compression-level", "0"))
        return {};
    std::size_t length = 0;
    const Blob file(MagickGetImageBlob(picture, &length), &MagickRelinquishMemory);
    MagickSetCompressionQuality(picture, quality);
    MagickDeleteOption(picture, "png:compression-level");
    return file ? recompress(file.get(), length) : std::vector<unsigned char>();
}

std::vector<unsigned char> PngWriter::recompress(const unsigned char *file, std::size_t length)
{
    try {
        return storeAnew(file, length);
    } catch (const std::bad_alloc &) {
        return {};
    }
}
