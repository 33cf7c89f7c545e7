/*
 * Keeps a canvas of unsigned-short RGBA pixels, with a state for each pixel, sized from the first
 * frame. For each frame, showsAfterDrawing() clips the frame's rectangle into m_left, m_top,
 * m_right and m_bottom, which keep(), clear() and restore() then use. It keeps that rectangle
 * before drawing when the disposal is previous, then draws and compares the canvas with the
 * painted frame. Only after that does it clear or restore, so the next frame starts from the
 * disposed canvas. m_row is scratch space that draw() and shows() share.
 */
#include "converter/gifplayer.h"

#include <algorithm>

namespace {

constexpr std::size_t Channels = 4;

} // namespace

GifPlayer::GifPlayer(MagickWand *first)
{
    std::size_t width = 0;
    std::size_t height = 0;
    ssize_t x = 0;
    ssize_t y = 0;
    MagickGetImagePage(first, &width, &height, &x, &y);
    // A page width or height of 0 falls back to the image's own size.
    m_width = width ? width : MagickGetImageWidth(first);
    m_height = height ? height : MagickGetImageHeight(first);
    // Pixel values are compared only where the state is Drawn, so these zeros are never read as
    // colours.
    m_pixels.assign(m_width * m_height * Channels, 0);
    // ImageMagick gives a frame an alpha channel when it has a transparent colour.
    m_states.assign(m_width * m_height, MagickGetImageAlphaChannel(first) ? State::Transparent : State::Unknown);
}

bool GifPlayer::showsAfterDrawing(MagickWand *frame, MagickWand *painted)
{
    std::size_t width = 0;
    std::size_t height = 0;
    ssize_t left = 0;
    ssize_t top = 0;
    MagickGetImagePage(frame, &width, &height, &left, &top);
    // The part of the canvas the frame covers.
    m_left = std::clamp<ssize_t>(left, 0, ssize_t(m_width));
    m_top = std::clamp<ssize_t>(top, 0, ssize_t(m_height));
    // The rectangle is clipped to the canvas, and right never falls before left. On a 100-wide
    // canvas, a 30-wide frame at left -10 covers 0 to 20, one at 90 covers 90 to 100, and one at
    // 150 covers 100 to 100, which is empty.
    m_right = std::clamp<ssize_t>(left + ssize_t(MagickGetImageWidth(frame)), m_left, ssize_t(m_width));
    m_bottom = std::clamp<ssize_t>(top + ssize_t(MagickGetImageHeight(frame)), m_top, ssize_t(m_height));

    const DisposeType disposal = MagickGetImageDispose(frame);
    // The rectangle is kept before drawing, so that restore() puts back the canvas as it was
    // before this frame.
    if (disposal == PreviousDispose)
        keep();
    // A failed draw skips the comparison, but the disposal below still runs.
    const bool shown = draw(frame, left, top) && shows(painted);
    if (disposal == BackgroundDispose)
        clear(MagickGetImageAlphaChannel(frame) ? State::Transparent : State::Unknown);
    else if (disposal == PreviousDispose)
        restore();
    return shown;
}

bool GifPlayer::draw(MagickWand *frame, ssize_t left, ssize_t top)
{
    const std::size_t frameWidth = MagickGetImageWidth(frame);
    m_row.resize(frameWidth * Channels);
    // Rows come from the clipped range, while columns are clipped pixel by pixel below. With top
    // -5, canvas row 0 reads frame row 5.
    for (ssize_t row = m_top; row < m_bottom; ++row) {
        if (!MagickExportImagePixels(frame, 0, row - top, frameWidth, 1, "RGBA", ShortPixel, m_row.data()))
            return false;
        for (std::size_t x = 0; x < frameWidth; ++x) {
            const ssize_t column = left + ssize_t(x);
            // A transparent pixel leaves the canvas as it was.
            if (column < 0 || column >= ssize_t(m_width) || m_row[x * Channels + 3] == 0)
                continue;
            const std::size_t at = std::size_t(row) * m_width + std::size_t(column);
            std::copy_n(m_row.begin() + ssize_t(x * Channels), Channels, m_pixels.begin() + ssize_t(at * Channels));
            m_states[at] = State::Drawn;
        }
    }
    return true;
}

bool GifPlayer::shows(MagickWand *painted)
{
    if (MagickGetImageWidth(painted) != m_width || MagickGetImageHeight(painted) != m_height)
        return false;
    m_row.resize(m_width * Channels);
    for (std::size_t y = 0; y < m_height; ++y) {
        if (!MagickExportImagePixels(painted, 0, ssize_t(y), m_width, 1, "RGBA", ShortPixel, m_row.data()))
            return false;
        for (std::size_t x = 0; x < m_width; ++x) {
            const std::size_t at = y * m_width + x;
            const bool transparent = m_row[x * Channels + 3] == 0;
            // A transparent painted pixel needs a canvas pixel known to be transparent. Any other
            // pixel needs a drawn canvas pixel with all four channels equal, so an unknown pixel
            // never matches.
            if (transparent ? m_states[at] != State::Transparent
                            : m_states[at] != State::Drawn
                                  || !std::equal(m_row.begin() + ssize_t(x * Channels),
                                                 m_row.begin() + ssize_t((x + 1) * Channels),
                                                 m_pixels.begin() + ssize_t(at * Channels)))
                return false;
        }
    }
    return true;
}

void GifPlayer::clear(State state)
{
    for (ssize_t y = m_top; y < m_bottom; ++y)
        std::fill(m_states.begin() + y * ssize_t(m_width) + m_left, m_states.begin() + y * ssize_t(m_width) + m_right,
                  state);
}

void GifPlayer::keep()
{
    m_pixelsBefore.clear();
    m_statesBefore.clear();
    for (ssize_t y = m_top; y < m_bottom; ++y) {
        const ssize_t at = y * ssize_t(m_width);
        m_pixelsBefore.insert(m_pixelsBefore.end(), m_pixels.begin() + (at + m_left) * ssize_t(Channels),
                              m_pixels.begin() + (at + m_right) * ssize_t(Channels));
        m_statesBefore.insert(m_statesBefore.end(), m_states.begin() + at + m_left, m_states.begin() + at + m_right);
    }
}

void GifPlayer::restore()
{
    const ssize_t width = m_right - m_left;
    for (ssize_t y = m_top; y < m_bottom; ++y) {
        const ssize_t at = y * ssize_t(m_width) + m_left;
        // keep() packed the rectangle row by row at this width, and the rectangle is unchanged
        // since then, so row y of it starts at (y - m_top) * width.
        const ssize_t kept = (y - m_top) * width;
        std::copy_n(m_pixelsBefore.begin() + kept * ssize_t(Channels), width * ssize_t(Channels),
                    m_pixels.begin() + at * ssize_t(Channels));
        std::copy_n(m_statesBefore.begin() + kept, width, m_states.begin() + at);
    }
}
