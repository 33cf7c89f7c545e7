#pragma once

#include "converter/magickapi.h"

#include <cstddef>
#include <vector>

// Plays a decoded GIF's frames one after the other as the strictest GIF viewers do, to tell
// whether every viewer shows the same. Viewers agree on drawing a frame over what the one
// before left, and on putting back what was there before a frame ("previous" disposal). They
// differ where the picture is cleared to the background: web browsers and ImageMagick clear
// to transparent, while viewers that follow the GIF standard to the letter (Qt's reader among
// them) fill with the GIF's background colour unless the frame has a transparent colour; the
// canvas before the first frame is that background too, unless the first frame has a
// transparent colour. The player keeps such pixels as unknown, and a frame shows a painted
// frame only where it has no unknown pixel, so a GIF that passes looks the same everywhere.
class GifPlayer
{
public:
    // The canvas of the first frame, the wand's current image.
    explicit GifPlayer(MagickWand *first);

    // Draws the wand's current frame over the canvas; whether the canvas then shows exactly
    // the painted frame, the current image of painted (of the canvas's size), where a
    // transparent pixel matches any transparent pixel. Then disposes of the frame as it says.
    bool showsAfterDrawing(MagickWand *frame, MagickWand *painted);

private:
    enum class State : unsigned char { Transparent, Drawn, Unknown };

    bool draw(MagickWand *frame);
    bool shows(MagickWand *painted);
    void clear(State state);

    std::size_t m_width = 0;
    std::size_t m_height = 0;
    std::vector<unsigned short> m_pixels; // red, green, blue and alpha of every drawn pixel
    std::vector<State> m_states;
    // The frame's place on the canvas, for its disposal.
    ssize_t m_left = 0;
    ssize_t m_top = 0;
    std::size_t m_frameWidth = 0;
    std::size_t m_frameHeight = 0;
    std::vector<unsigned short> m_row;
};
