#pragma once

#include "converter/magickhandles.h"

#include <cstddef>
#include <string>

class FileDeadline;
class OutputFile;

// Writes an animation whose frames have been painted in full, so that it plays exactly the
// painted frames. A GIF is written first without choosing colours anew (see GifWriter). Failing
// that (a frame of more colours than a GIF palette holds, or of pixels partly transparent),
// ImageMagick's encoders write it; they draw every frame over what the frame before leaves, and
// a pixel the painting made transparent would show the frame before instead of nothing. So
// every frame then clears the picture after it is shown. A GIF, which can store only what
// changes between frames, is then written with its frames cropped to their changes
// (ImageMagick's layer optimisation, which picks each frame's disposal; the first frame stays
// whole, since viewers differ on what shows around it). A GIF is kept only when it plays as
// painted in every viewer: decoded and played (see GifPlayer), it has the loop count, and every
// frame has the delay and every pixel of its painted frame. Otherwise the full frames are
// written, a larger file that plays as painted.
class AnimationEncoder
{
public:
    // The deadline must watch the painted frames' wand.
    explicit AnimationEncoder(FileDeadline &deadline);

    // Writes the file of the painted frames, in the format of ImageMagick's coder, to out;
    // false when it could not be written (the painted wand's exception says why, or out's
    // problem).
    bool encode(MagickWand *painted, const std::string &coder, OutputFile &out) const;

private:
    Blob optimised(MagickWand *painted, const std::string &coder, std::size_t &length) const;
    // Puts the painted first frame in place of the cropped one, with the disposal the
    // optimisation chose: the same picture, as the canvas around the cropped frame is
    // transparent, but one that no viewer fills with the background colour.
    bool coverCanvas(MagickWand *layers, MagickWand *painted) const;
    bool playsAs(const unsigned char *file, std::size_t length, const std::string &coder, MagickWand *painted) const;

    FileDeadline &m_deadline;
};
