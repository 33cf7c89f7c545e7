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
    m_width = width ? width : MagickGetImageWidth(first);
    m_height = height ? height : MagickGetImageHeight(first);
    m_pixels.assign(m_width * m_height * Channels, 0);
    // ImageMagick gives a frame an alpha channel when it has a transparent colour.
    m_states.assign(m_width * m_height, MagickGetImageAlphaChannel(first) ? State::Transparent : State::Unknown);
}

bool GifPlayer::showsAfterDrawing(MagickWand *frame, MagickWand *painted)
{
    const DisposeType disposal = MagickGetImageDispose(frame);
    std::vector<unsigned short> pixelsBefore;
    std::vector<State> statesBefore;
    if (disposal == PreviousDispose) {
        pixelsBefore = m_pixels;
        statesBefore = m_states;
    }
    const bool shown = draw(frame) && shows(painted);
    if (disposal == BackgroundDispose) {
        clear(MagickGetImageAlphaChannel(frame) ? State::Transparent : State::Unknown);
    } else if (disposal == PreviousDispose) {
        m_pixels.swap(pixelsBefore);
        m_states.swap(statesBefore);
    }
    return shown;
}

bool GifPlayer::draw(MagickWand *frame)
{
    std::size_t width = 0;
    std::size_t height = 0;
    MagickGetImagePage(frame, &width, &height, &m_left, &m_top);
    m_frameWidth = MagickGetImageWidth(frame);
    m_frameHeight = MagickGetImageHeight(frame);
    m_row.resize(m_frameWidth * Channels);
    for (std::size_t y = 0; y < m_frameHeight; ++y) {
        if (!MagickExportImagePixels(frame, 0, ssize_t(y), m_frameWidth, 1, "RGBA", ShortPixel, m_row.data()))
            return false;
        const ssize_t row = m_top + ssize_t(y);
        if (row < 0 || row >= ssize_t(m_height))
            continue;
        for (std::size_t x = 0; x < m_frameWidth; ++x) {
            const ssize_t column = m_left + ssize_t(x);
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
    const ssize_t top = std::max<ssize_t>(m_top, 0);
    const ssize_t bottom = std::min<ssize_t>(m_top + ssize_t(m_frameHeight), ssize_t(m_height));
    const ssize_t left = std::max<ssize_t>(m_left, 0);
    const ssize_t right = std::min<ssize_t>(m_left + ssize_t(m_frameWidth), ssize_t(m_width));
    for (ssize_t y = top; y < bottom; ++y) {
        for (ssize_t x = left; x < right; ++x)
            m_states[std::size_t(y) * m_width + std::size_t(x)] = state;
    }
}
