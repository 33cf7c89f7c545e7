#pragma once

#include <cstddef>
#include <vector>

// A WebP file's animation as libwebp's own demuxer reads it. ImageMagick reads an animation's
// frames through that demuxer too, but when the demuxer refuses the file (a damaged chunk, a
// frame outside the canvas) ImageMagick reports no error and answers with a canvas of the
// animation's size that no frame was drawn on: a picture the file does not hold.
class WebPAnimation
{
public:
    explicit WebPAnimation(const std::vector<unsigned char> &bytes);

    // Whether the file says it holds an animation.
    bool animated() const { return m_animated; }
    // The frames the demuxer reads; 0 when it refuses the file.
    std::size_t frames() const { return m_frames; }

private:
    bool m_animated = false;
    std::size_t m_frames = 0;
};
