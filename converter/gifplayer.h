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

    // The frame placed with its top left corner at left, top.
    bool draw(MagickWand *frame, ssize_t left, ssize_t top);
    bool shows(MagickWand *painted);
    // On the frame's part of the canvas: every pixel in that state; what was there before
    // the frame, kept and put back.
    void clear(State state);
    void keep();
    void restore();

    std::size_t m_width = 0;
    std::size_t m_height = 0;
    std::vector<unsigned short> m_pixels; // red, green, blue and alpha of every drawn pixel
    std::vector<State> m_states;
    // The part of the canvas the current frame covers.
    ssize_t m_left = 0;
    ssize_t m_top = 0;
    ssize_t m_right = 0;
    ssize_t m_bottom = 0;
    std::vector<unsigned short> m_pixelsBefore;
    std::vector<State> m_statesBefore;
    std::vector<unsigned short> m_row;
};
