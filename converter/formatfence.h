#pragma once

#include <vector>

// The first fence around the decoder: the picture formats the converter reads, recognised by
// the signature their bytes begin with. Bytes that begin otherwise never reach a decoder, and
// bytes that do reach only the decoder of that format (see coder()), so ImageMagick cannot be
// talked into another one by the content.
class FormatFence
{
public:
    enum class Format { None, Png, Gif, Jpeg, Bmp, Tiff, BigTiff, WebP, Ico };

    static Format recognise(const std::vector<unsigned char> &bytes);
    // ImageMagick's name of the coder that reads the format ("PNG", "TIFF64").
    static const char *coder(Format format);
    // Whether the frames of a picture in this format are the layers of one animation, each
    // drawn over what the frames before it leave (GIF, WebP), rather than pictures of their
    // own (the pages of a TIFF, the sizes of an icon).
    static bool animates(Format format);
};
