#include "converter/animationencoder.h"

#include "converter/filedeadline.h"

#include <vector>

namespace {

Blob none()
{
    return Blob(nullptr, &MagickRelinquishMemory);
}

// Whether two rows of red, green, blue and alpha show the same: every pixel alike, or both
// transparent, whatever colour each keeps under its alpha.
bool sameRow(const std::vector<unsigned short> &shown, const std::vector<unsigned short> &painted)
{
    for (std::size_t i = 0; i < painted.size(); i += 4) {
        if (shown[i + 3] == 0 && painted[i + 3] == 0)
            continue;
        for (std::size_t channel = i; channel < i + 4; ++channel) {
            if (shown[channel] != painted[channel])
                return false;
        }
    }
    return true;
}

} // namespace

AnimationEncoder::AnimationEncoder(FileDeadline &deadline)
    : m_deadline(deadline)
{
}

Blob AnimationEncoder::encode(MagickWand *painted, const std::string &coder, std::size_t &length) const
{
    MagickResetIterator(painted);
    while (MagickNextImage(painted))
        MagickSetImageDispose(painted, BackgroundDispose);
    // WebP's encoder crops the frames to their changes itself; the pages of a TIFF are whole.
    if (coder == "GIF") {
        Blob file = optimised(painted, coder, length);
        if (file || m_deadline.passed())
            return file;
        // The full frames are written instead; a failure then is theirs to report.
        MagickClearException(painted);
    }
    MagickSetFormat(painted, coder.c_str());
    return Blob(MagickGetImagesBlob(painted, &length), &MagickRelinquishMemory);
}

Blob AnimationEncoder::optimised(MagickWand *painted, const std::string &coder, std::size_t &length) const
{
    MagickResetIterator(painted);
    const Wand layers(MagickOptimizeImageLayers(painted), &DestroyMagickWand);
    if (!layers || m_deadline.passed())
        return none();
    m_deadline.watch(layers.get());
    MagickSetFormat(layers.get(), coder.c_str());
    Blob file(MagickGetImagesBlob(layers.get(), &length), &MagickRelinquishMemory);
    if (!file || length == 0 || m_deadline.passed() || !playsAs(file, length, coder, painted))
        return none();
    return file;
}

bool AnimationEncoder::playsAs(const Blob &file, std::size_t length, const std::string &coder,
                               MagickWand *painted) const
{
    const Wand decoded(NewMagickWand(), &DestroyMagickWand);
    m_deadline.watch(decoded.get());
    MagickSetFormat(decoded.get(), coder.c_str());
    if (!MagickReadImageBlob(decoded.get(), file.get(), length) || m_deadline.passed())
        return false;
    MagickResetIterator(decoded.get());
    const Wand shown(MagickCoalesceImages(decoded.get()), &DestroyMagickWand);
    if (!shown || MagickGetNumberImages(shown.get()) != MagickGetNumberImages(painted))
        return false;

    MagickResetIterator(shown.get());
    MagickResetIterator(painted);
    std::vector<unsigned short> shownRow;
    std::vector<unsigned short> paintedRow;
    while (MagickNextImage(shown.get()) && MagickNextImage(painted)) {
        const std::size_t width = MagickGetImageWidth(painted);
        const std::size_t height = MagickGetImageHeight(painted);
        if (MagickGetImageWidth(shown.get()) != width || MagickGetImageHeight(shown.get()) != height
            || MagickGetImageDelay(shown.get()) != MagickGetImageDelay(painted) || m_deadline.passed())
            return false;
        // A row at a time: a frame may hold a hundred megapixels.
        shownRow.resize(width * 4);
        paintedRow.resize(width * 4);
        for (std::size_t y = 0; y < height; ++y) {
            if (!MagickExportImagePixels(shown.get(), 0, ssize_t(y), width, 1, "RGBA", ShortPixel, shownRow.data())
                || !MagickExportImagePixels(painted, 0, ssize_t(y), width, 1, "RGBA", ShortPixel, paintedRow.data())
                || !sameRow(shownRow, paintedRow))
                return false;
        }
    }
    return true;
}
