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
#include <utility>
#include <vector>

namespace {

constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// libdeflate's level: the first of its thorough levels. ImageMagick has zlib compress filtered
// rows with its Z_FILTERED strategy, which libdeflate has not: its quick levels (up to 9) give
// large photo-like pictures about 2 % larger than zlib's, this one a little smaller in a third
// of mogrify's time (bench/converter_bench.sh).
constexpr int ThoroughLevel = 10;
// The thorough levels work in 9 MB of tables, which a converter's first file must first bring
// into memory: for a small picture that alone takes several times what compressing it does (a
// 128 x 128 picture on its own: 8 ms at level 10 against 1.5 ms at level 9, most of a quick
// start's margin). Rows of less than this are compressed at the last of the quick levels; such a
// file comes out a few per cent larger than zlib's.
constexpr std::size_t ThoroughFrom = std::size_t(1) << 20;
constexpr int QuickLevel = 9;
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

bool putBigEndian(std::FILE *out, std::uint32_t value)
{
    const unsigned char bytes[4] = {(unsigned char)(value >> 24), (unsigned char)(value >> 16),
                                    (unsigned char)(value >> 8), (unsigned char)value};
    return std::fwrite(bytes, 1, 4, out) == 4;
}

bool put(std::FILE *out, const unsigned char *bytes, std::size_t length)
{
    return std::fwrite(bytes, 1, length, out) == length;
}

bool putChunk(std::FILE *out, const char *type, const unsigned char *data, std::size_t length)
{
    const std::uint32_t crc = libdeflate_crc32(libdeflate_crc32(0, type, 4), data, length);
    return putBigEndian(out, std::uint32_t(length)) && std::fwrite(type, 1, 4, out) == 4 && put(out, data, length)
           && putBigEndian(out, crc);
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
// Only every step-th byte from the first counts: in 16-bit samples the low byte is close to noise
// and would drown the high bytes, which show how well a filter predicts the picture (weighing
// the high bytes alone makes photo-like 16-bit pictures about 0.5 % smaller, so smaller than
// zlib's at the same time).
std::uint64_t magnitudes(const unsigned char *bytes, std::size_t size, std::size_t step)
{
    std::uint64_t sum = 0;
    // Two loops, so that the compiler makes the common one work on many bytes at once.
    if (step == 1) {
        for (std::size_t i = 0; i < size; ++i)
            sum += unsigned(std::abs(int(static_cast<signed char>(bytes[i]))));
    } else {
        for (std::size_t i = 0; i < size; i += step)
            sum += unsigned(std::abs(int(static_cast<signed char>(bytes[i]))));
    }
    return sum;
}

// One row filtered with each filter, and the one libpng's heuristic takes: the least sum of
// magnitudes (of the high bytes only, in 16-bit samples), the first of equal sums.
class RowFilters
{
public:
    RowFilters(std::size_t rowBytes, std::size_t pixelBytes, std::size_t depth)
        : m_size(rowBytes)
        , m_pixelBytes(pixelBytes)
        , m_step(depth == 16 ? 2 : 1)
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
            const std::uint64_t sum = magnitudes(m_candidates[f].data() + 1, size, m_step);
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
    std::size_t m_step;
    std::array<std::vector<unsigned char>, Paeth + 1> m_candidates;
};

// Holds at most the file, then the rows and the file, then the rows and their compressed form
// (the file's chunks but the rows' aside): a picture's rows may take a gigabyte.
bool storeAnew(Blob file, std::size_t length, std::FILE *out)
{
    unsigned char *bytes = file.get();
    if (length < sizeof Signature || std::memcmp(bytes, Signature, sizeof Signature) != 0)
        return false;
    // The chunks before the rows, the rows, and the chunks after them. The rows' data is
    // gathered in place, at the start of their first chunk, as the chunks are walked.
    std::size_t rowsStart = 0, rowsEnd = 0, gathered = 0, end = sizeof Signature;
    std::uint32_t width = 0, height = 0, depth = 0, type = 0;
    bool header = false, ended = false;
    while (!ended) {
        if (length - end < 12)
            return false;
        const std::size_t size = bigEndian(bytes + end);
        if (size > length - end - 12)
            return false;
        const unsigned char *kind = bytes + end + 4;
        const unsigned char *data = bytes + end + 8;
        if (std::memcmp(kind, "IHDR", 4) == 0 && size == 13) {
            width = bigEndian(data);
            height = bigEndian(data + 4);
            depth = data[8];
            type = data[9];
            // Compression and filter method 0, no interlacing.
            if (data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
            header = true;
        } else if (std::memcmp(kind, "IDAT", 4) == 0) {
            if (rowsStart == 0)
                rowsStart = end;
            else if (rowsEnd != end)
                return false;
            rowsEnd = end + 12 + size;
            std::memmove(bytes + rowsStart + gathered, data, size);
            gathered += size;
        } else if (std::memcmp(kind, "IEND", 4) == 0) {
            ended = true;
        }
        end += 12 + size;
    }
    if (!header || rowsStart == 0 || width == 0 || height == 0)
        return false;

    std::size_t channels = 0;
    switch (type) {
    case 0: channels = 1; break;          // grey
    case 2: channels = 3; break;          // RGB
    case PaletteType: channels = 1; break;
    case 4: channels = 2; break;          // grey and alpha
    case 6: channels = 4; break;          // RGBA
    default: return false;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return false;
    const std::size_t bits = channels * depth;
    const std::size_t rowBytes = (std::size_t(width) * bits + 7) / 8;
    const std::size_t pixelBytes = std::max<std::size_t>(1, bits / 8);
    const std::size_t rawSize = (rowBytes + 1) * height;

    // Neither buffer is cleared first: each is filled whole before it is read.
    const std::unique_ptr<unsigned char[]> raw(new unsigned char[rawSize]);
    const Decompressor decompressor(libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!decompressor)
        throw std::bad_alloc();
    if (libdeflate_zlib_decompress(decompressor.get(), bytes + rowsStart, gathered, raw.get(), rawSize, nullptr)
        != LIBDEFLATE_SUCCESS)
        return false;
    const std::vector<unsigned char> before(bytes, bytes + rowsStart);
    const std::vector<unsigned char> after(bytes + rowsEnd, bytes + end);
    file.reset();

    // Each row is filtered in place; the row above is kept as it was before.
    // Palette pictures and those of less than 8 bits a pixel compress best unfiltered.
    const bool adaptive = type != PaletteType && depth >= 8;
    RowFilters filters(rowBytes, pixelBytes, depth);
    std::vector<unsigned char> above(rowBytes, 0), current(rowBytes);
    for (std::size_t y = 0; y < height; ++y) {
        unsigned char *row = raw.get() + y * (rowBytes + 1);
        if (row[0] != None)
            return false;
        if (adaptive) {
            std::memcpy(current.data(), row + 1, rowBytes);
            const std::vector<unsigned char> &best = filters.best(current.data(), above.data());
            std::memcpy(row, best.data(), best.size());
            above.swap(current);
        }
    }

    const int level = rawSize < ThoroughFrom ? QuickLevel : ThoroughLevel;
    const Compressor compressor(libdeflate_alloc_compressor(level), &libdeflate_free_compressor);
    if (!compressor)
        throw std::bad_alloc();
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);
    const std::unique_ptr<unsigned char[]> compressed(new unsigned char[bound]);
    const std::size_t compressedSize = libdeflate_zlib_compress(compressor.get(), raw.get(), rawSize, compressed.get(), bound);
    if (compressedSize == 0 || !put(out, before.data(), before.size()))
        return false;
    for (std::size_t at = 0; at < compressedSize; at += LargestChunk) {
        if (!putChunk(out, "IDAT", compressed.get() + at, std::min(LargestChunk, compressedSize - at)))
            return false;
    }
    return put(out, after.data(), after.size());
}

} // namespace

bool PngWriter::writes(const std::string &coder)
{
    static const std::array<const char *, 7> coders{"PNG", "PNG8", "PNG24", "PNG32", "PNG48", "PNG64", "PNG00"};
    return std::find(coders.begin(), coders.end(), coder) != coders.end();
}

bool PngWriter::write(MagickWand *picture, std::FILE *out) const
{
    // ImageMagick's PNG encoder takes the quality's tens as zlib's level and its units as the
    // filter: 1 with level 0 stores the rows as they are, unfiltered, which costs little more
    // than copying them. (The wand's quality, not the picture's, is the encoder's.)
    const std::size_t quality = MagickGetCompressionQuality(picture);
    if (!MagickSetCompressionQuality(picture, 1) || !MagickSetOption(picture, "png:compression-level", "0"))
        return false;
    std::size_t length = 0;
    Blob file(MagickGetImageBlob(picture, &length), &MagickRelinquishMemory);
    MagickSetCompressionQuality(picture, quality);
    MagickDeleteOption(picture, "png:compression-level");
    if (!file)
        return false;
    try {
        return storeAnew(std::move(file), length, out);
    } catch (const std::bad_alloc &) {
        return false;
    }
}
