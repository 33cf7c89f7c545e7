#pragma once

#include "converter/magickapi.h"

#include <cstdio>
#include <string>

// Writes a picture as PNG with libdeflate, which compresses the rows several times faster than
// zlib, to about the same size. ImageMagick still decides everything the file holds: its encoder
// writes the picture with its rows stored uncompressed and unfiltered, in the bit depth,
// colour type and palette (with or without tRNS) it chooses, with the chunks it chooses (no
// time of writing: the converter leaves those out). The writer keeps every chunk as it is and
// only stores the rows anew: each row with the filter that leaves the smallest sum of
// absolute byte values (as libpng chooses, but counting only the high bytes of 16-bit samples;
// none for palette pictures and depths below 8 bits, as libpng and ImageMagick do), all
// compressed by libdeflate. So the pixels are
// exactly ImageMagick's, and the same picture gives the same bytes every time.
class PngWriter
{
public:
    // Whether ImageMagick's coder writes a PNG file (PNG, PNG8, PNG24, PNG32, PNG48, PNG64,
    // PNG00), whose rows the writer can store.
    static bool writes(const std::string &coder);

    // Writes the PNG file of the wand's current picture, in the format of the wand's coder, to
    // out. False when ImageMagick could not encode the picture (the wand's exception says why),
    // when its file is not one the writer knows (interlaced), when memory runs out or when out
    // refuses the bytes (part of the file may have been written).
    bool write(MagickWand *picture, std::FILE *out) const;
};
