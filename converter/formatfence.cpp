/*
 * Tells a picture's format from its first bytes by trying the signatures in a fixed order and
 * taking the first that matches. It also names the ImageMagick coder for each format and marks
 * which formats animate.
 */
#include "converter/formatfence.h"

#include <cstring>

namespace {

bool begins(const std::vector<unsigned char> &bytes, const char *signature, std::size_t size, std::size_t at = 0)
{
    // The length check comes first, so bytes too short for the signature at that offset never
    // match, empty input included, and memcmp never reads past the end.
    return bytes.size() >= at + size && std::memcmp(bytes.data() + at, signature, size) == 0;
}

} // namespace

FormatFence::Format FormatFence::recognise(const std::vector<unsigned char> &bytes)
{
    if (begins(bytes, "\x89PNG\r\n\x1a\n", 8))
        return Format::Png;
    if (begins(bytes, "GIF87a", 6) || begins(bytes, "GIF89a", 6))
        return Format::Gif;
    if (begins(bytes, "\xff\xd8\xff", 3))
        return Format::Jpeg;
    // The Windows bitmap; OS/2's bitmap arrays ("BA") are not converted.
    if (begins(bytes, "BM", 2) && bytes.size() >= 26)
        return Format::Bmp;
    if (begins(bytes, "II*\0", 4) || begins(bytes, "MM\0*", 4))
        return Format::Tiff;
    if (begins(bytes, "II+\0", 4) || begins(bytes, "MM\0+", 4))
        return Format::BigTiff;
    // The second signature sits at offset 8; the four bytes between the two are not checked.
    if (begins(bytes, "RIFF", 4) && begins(bytes, "WEBP", 4, 8))
        return Format::WebP;
    // An icon directory of at least one icon; cursors ("\0\0\2\0") are not converted.
    if (begins(bytes, "\0\0\1\0", 4) && bytes.size() >= 6 && (bytes[4] | bytes[5]) != 0)
        return Format::Ico;
    return Format::None;
}

const char *FormatFence::coder(Format format)
{
    switch (format) {
    case Format::Png:
        return "PNG";
    case Format::Gif:
        return "GIF";
    case Format::Jpeg:
        return "JPEG";
    case Format::Bmp:
        return "BMP";
    case Format::Tiff:
        return "TIFF";
    case Format::BigTiff:
        return "TIFF64";
    case Format::WebP:
        return "WEBP";
    case Format::Ico:
        return "ICO";
    // None, like any value outside the enum, falls through to the shared return after the switch.
    case Format::None:
        break;
    }
    return "";
}

bool FormatFence::animates(Format format)
{
    return format == Format::Gif || format == Format::WebP;
}
