/*
 * Writes painted animation frames, trying in turn a GIF from GifWriter, then ImageMagick's
 * layer-optimised GIF, then the full frames in the coder's format. Each GIF candidate is decoded
 * back and compared with the painted frames before it is kept. The FileDeadline is checked after
 * each costly step, and a passed deadline ends the attempt with failure instead of a fallback.
 * Every method moves the painted wand's iterator, so each one resets or sets it before reading.
 */
#include "converter/animationencoder.h"

#include "converter/filedeadline.h"
#include "converter/gifplayer.h"
#include "converter/gifwriter.h"
#include "converter/outputfile.h"

#include <vector>

namespace {

// An empty blob with its release function, which callers test as false.
Blob none()
{
    return Blob(nullptr, &MagickRelinquishMemory);
}

} // namespace

AnimationEncoder::AnimationEncoder(FileDeadline &deadline)
    : m_deadline(deadline)
{
}

bool AnimationEncoder::encode(MagickWand *painted, const std::string &coder, OutputFile &out) const
{
    if (coder == "GIF") {
        const std::vector<unsigned char> file = GifWriter(m_deadline).write(painted);
        if (!file.empty() && playsAs(file.data(), file.size(), coder, painted))
            return std::fwrite(file.data(), 1, file.size(), out.stream()) == file.size();
        // Past the deadline the slower encoders are not tried and the file fails.
        if (m_deadline.passed())
            return false;
    }
    MagickResetIterator(painted);
    while (MagickNextImage(painted))
        MagickSetImageDispose(painted, BackgroundDispose);
    // WebP's encoder crops the frames to their changes itself; the pages of a TIFF are whole.
    if (coder == "GIF") {
        std::size_t length = 0;
        const Blob file = optimised(painted, coder, length);
        if (file)
            return std::fwrite(file.get(), 1, length, out.stream()) == length;
        if (m_deadline.passed())
            return false;
        // The full frames are written instead; a failure then is theirs to report.
        MagickClearException(painted);
    }
    // The full frames keep the background disposal set above.
    MagickSetFormat(painted, coder.c_str());
    return MagickWriteImagesFile(painted, out.stream()) != MagickFalse;
}

Blob AnimationEncoder::optimised(MagickWand *painted, const std::string &coder, std::size_t &length) const
{
    MagickResetIterator(painted);
    // The optimised layers are a new wand; the handle destroys it on every return.
    const Wand layers(MagickOptimizeImageLayers(painted), &DestroyMagickWand);
    if (!layers || m_deadline.passed() || !coverCanvas(layers.get(), painted))
        return none();
    // The deadline watches the new wand too before its blob is encoded.
    m_deadline.watch(layers.get());
    MagickSetFormat(layers.get(), coder.c_str());
    Blob file(MagickGetImagesBlob(layers.get(), &length), &MagickRelinquishMemory);
    if (!file || length == 0 || m_deadline.passed() || !playsAs(file.get(), length, coder, painted))
        return none();
    return file;
}

bool AnimationEncoder::coverCanvas(MagickWand *layers, MagickWand *painted) const
{
    MagickSetFirstIterator(layers);
    const DisposeType disposal = MagickGetImageDispose(layers);
    MagickSetFirstIterator(painted);
    // Setting the first iterator before MagickAddImage inserts ahead of the first frame, so the
    // whole painted frame becomes frame one.
    const Wand first(MagickGetImage(painted), &DestroyMagickWand);
    if (!first || !MagickRemoveImage(layers))
        return false;
    MagickSetFirstIterator(layers);
    if (!MagickAddImage(layers, first.get()))
        return false;
    // The replacement gets the disposal that was read from the cropped frame it replaced.
    MagickSetFirstIterator(layers);
    return MagickSetImageDispose(layers, disposal);
}

bool AnimationEncoder::playsAs(const unsigned char *file, std::size_t length, const std::string &coder,
                               MagickWand *painted) const
{
    const Wand decoded(NewMagickWand(), &DestroyMagickWand);
    m_deadline.watch(decoded.get());
    // Forcing the format decodes the bytes with the coder that wrote them.
    MagickSetFormat(decoded.get(), coder.c_str());
    if (!MagickReadImageBlob(decoded.get(), file, length) || m_deadline.passed()
        || MagickGetNumberImages(decoded.get()) != MagickGetNumberImages(painted))
        return false;

    MagickSetFirstIterator(decoded.get());
    MagickSetFirstIterator(painted);
    // The loop count is compared on the first frame of each wand.
    if (MagickGetImageIterations(decoded.get()) != MagickGetImageIterations(painted))
        return false;
    GifPlayer player(decoded.get());
    MagickResetIterator(decoded.get());
    MagickResetIterator(painted);
    // The frame counts already match, so both wands run out together.
    while (MagickNextImage(decoded.get()) && MagickNextImage(painted)) {
        if (MagickGetImageDelay(decoded.get()) != MagickGetImageDelay(painted) || m_deadline.passed()
            || !player.showsAfterDrawing(decoded.get(), painted))
            return false;
    }
    return true;
}
