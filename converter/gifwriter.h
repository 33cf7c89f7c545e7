#pragma once

#include "converter/magickapi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class FileDeadline;

// Writes an animation's painted frames as a GIF without choosing colours anew: a GIF's frames
// are palette pictures, and making a colour transparent takes colours away without adding
// any, so every pixel a painted frame shows is stored with its own exact colour. Each frame
// stores only the rectangle that changes on the canvas, with the pixels that already show
// there left transparent, and one transparent index. Drawing never makes a pixel transparent:
// only what a frame does once it has been shown (kept, put back as it was before the frame,
// or cleared, all of its rectangle) does. Of these, each frame takes the one that lets the
// next frame (the first again after the last, as the animation starts over) show its
// transparent pixels and leaves the two frames the least to store. The palette is the
// animation's one palette when all frames' colours fit in it, otherwise each frame's own.
class GifWriter
{
public:
    // The deadline watches the painted frames' wand.
    explicit GifWriter(const FileDeadline &deadline);

    // The GIF file of the painted frames (all of the same size, each with its delay, the first
    // with the loop count). Empty when a frame shows a pixel that is neither opaque nor
    // transparent, when a frame stores more colours than a palette holds, when memory runs
    // out, or when the deadline passed.
    std::vector<unsigned char> write(MagickWand *painted) const;

private:
    std::vector<unsigned char> encode(MagickWand *painted) const;
    // Every pixel of the current frame of painted, as red, green, blue and alpha in one word,
    // a transparent pixel as 0; false when a pixel is neither opaque nor transparent.
    static bool exportFrame(MagickWand *painted, std::size_t width, std::size_t height,
                            std::vector<std::uint32_t> &frame);

    const FileDeadline &m_deadline;
};
