#include "converter/converter.h"

#include "converter/animationencoder.h"
#include "converter/declaredsize.h"
#include "converter/filedeadline.h"
#include "converter/formatfence.h"
#include "converter/inputfile.h"
#include "converter/magickapi.h"
#include "converter/magickhandles.h"
#include "converter/magicksession.h"
#include "converter/outputfile.h"
#include "converter/outputformat.h"
#include "converter/protocol.h"
#include "converter/reply.h"
#include "converter/request.h"

#include <utility>

namespace {

Reply failed(const char *reason, const std::string &message)
{
    return Reply::failed(reason).add(ConverterProtocol::MessageKey, message);
}

// ImageMagick's words without the place in its sources and without the empty file name of a
// picture that has none ("improper image header `' @ error/gif.c/ReadGIFImage/1047").
std::string words(const std::string &description)
{
    std::string text = description.substr(0, description.rfind(" @ "));
    const std::size_t quote = text.rfind(" `");
    if (quote != std::string::npos && text.back() == '\'') {
        const std::string quoted = text.substr(quote + 2, text.size() - quote - 3);
        if (quoted.empty() || quoted.back() == ':')
            text.resize(quote);
    }
    return text;
}

// Why a step failed: the limit it ran into, else ImageMagick's words when it left any.
Reply libraryFailure(MagickWand *wand, const FileDeadline &deadline, const ResourceLimits &limits,
                     const DeclaredSize &declared, const std::string &step)
{
    if (deadline.passed())
        return failed(ConverterProtocol::OverTime, deadline.reason());
    ExceptionType severity = UndefinedException;
    char *description = MagickGetException(wand, &severity);
    std::string text = description ? words(description) : std::string();
    MagickRelinquishMemory(description);
    const bool limitError = severity == ResourceLimitError || severity == ResourceLimitFatalError;
    const std::string limit = limits.exhausted(limitError, severity < ErrorException ? std::string() : text,
                                               declared.largestArea());
    if (!limit.empty())
        return failed(ConverterProtocol::OverLimit, limit);
    if (severity < ErrorException || text.empty())
        text = "ImageMagick could not " + step;
    return failed(ConverterProtocol::LibraryError, text);
}

} // namespace

Converter::Converter(const MagickSession &session, std::chrono::milliseconds timePerFile)
    : m_session(session)
    , m_timePerFile(timePerFile)
{
}

Reply Converter::handle(const Request &request, int input, int output)
{
    // The file's time runs from here: reading it and walking its headers count too. The
    // deadline outlives the wand that reports to it.
    FileDeadline deadline(m_timePerFile);
    const Colour colour(NewPixelWand(), &DestroyPixelWand);
    if (!PixelSetColor(colour.get(), request.colour().c_str()))
        return failed(ConverterProtocol::BadRequest, "ImageMagick knows no colour \"" + request.colour() + "\"");

    const InputFile file(input, ResourceLimits::FileSize);
    if (file.outcome() == InputFile::Outcome::TooLarge)
        return failed(ConverterProtocol::OverLimit, file.problem());
    if (file.outcome() == InputFile::Outcome::Failed)
        return failed(ConverterProtocol::ReadError, file.problem());

    const FormatFence::Format format = FormatFence::recognise(file.bytes());
    if (format == FormatFence::Format::None)
        return Reply::failed(ConverterProtocol::NotAPicture);
    const DeclaredSize declared = DeclaredSize::read(format, file.bytes());
    if (deadline.passed())
        return failed(ConverterProtocol::OverTime, deadline.reason());
    const std::string excess = m_session.limits().exceeded(declared);
    if (!excess.empty())
        return failed(ConverterProtocol::OverLimit, excess);

    const OutputFormat written(request.extension(), FormatFence::coder(format));
    if (written.refused())
        return Reply::failed(ConverterProtocol::CannotWriteFormat).add(ConverterProtocol::FormatKey, written.name());

    Wand wand(NewMagickWand(), &DestroyMagickWand);
    deadline.watch(wand.get());
    // Only the fence's decoder: the format is named, so ImageMagick does not guess it.
    MagickSetFormat(wand.get(), FormatFence::coder(format));
    if (!MagickReadImageBlob(wand.get(), file.bytes().data(), file.bytes().size()) || deadline.passed())
        return libraryFailure(wand.get(), deadline, m_session.limits(), declared, std::string("decode the ") + FormatFence::coder(format) + " picture");
    MagickClearException(wand.get());

    const std::size_t frames = MagickGetNumberImages(wand.get());
    const bool oneFrame = request.frame().has_value();
    if (oneFrame && *request.frame() >= frames)
        return failed(ConverterProtocol::BadRequest, "the picture has no frame " + std::to_string(*request.frame()));
    if (frames > 1 && !written.holdsSeveralFrames() && !oneFrame)
        return Reply::failed(ConverterProtocol::TooManyFrames)
            .add(ConverterProtocol::FramesKey, std::to_string(frames))
            .add(ConverterProtocol::FormatKey, written.name());

    // An animation may store of each frame only what changed since the frames before. Painted
    // as stored, a pixel of the colour that a frame leaves showing from an earlier frame would
    // stay, and one that a frame repaints with the colour would show the earlier frame through.
    // So every frame is put together in full, as it shows, before it is painted.
    const bool animation = frames > 1 && FormatFence::animates(format);
    if (animation) {
        MagickResetIterator(wand.get());
        Wand shown(MagickCoalesceImages(wand.get()), &DestroyMagickWand);
        if (!shown || deadline.passed())
            return libraryFailure(wand.get(), deadline, m_session.limits(), declared, "put the animation's frames together");
        wand = std::move(shown);
        deadline.watch(wand.get());
    }

    // As "-fuzz N%" does: N percent of one more than the largest quantum.
    const double fuzz = request.fuzz() / 100.0 * (double(QuantumRange) + 1.0);
    MagickResetIterator(wand.get());
    while (MagickNextImage(wand.get())) {
        if (!MagickTransparentPaintImage(wand.get(), colour.get(), 0.0, fuzz, MagickFalse) || deadline.passed())
            return libraryFailure(wand.get(), deadline, m_session.limits(), declared, "make the colour transparent");
        if (!MagickSetImageFormat(wand.get(), written.coder().c_str()))
            return libraryFailure(wand.get(), deadline, m_session.limits(), declared, "write " + written.name());
    }
    MagickSetFormat(wand.get(), written.coder().c_str());
    if (oneFrame && frames > 1) {
        // The frame asked for alone, as it shows (put together above when it animates).
        MagickSetIteratorIndex(wand.get(), ssize_t(*request.frame()));
        Wand single(MagickGetImage(wand.get()), &DestroyMagickWand);
        if (!single)
            return libraryFailure(wand.get(), deadline, m_session.limits(), declared, "take out the frame");
        wand = std::move(single);
        deadline.watch(wand.get());
        MagickSetFormat(wand.get(), written.coder().c_str());
    }

    std::size_t length = 0;
    const Blob blob = animation && !oneFrame ? AnimationEncoder(deadline).encode(wand.get(), written.coder(), length)
                                : Blob(MagickGetImagesBlob(wand.get(), &length), &MagickRelinquishMemory);
    if (!blob || length == 0 || deadline.passed())
        return libraryFailure(wand.get(), deadline, m_session.limits(), declared, "write " + written.name());

    OutputFile out(output);
    if (!out.write(blob.get(), length))
        return failed(ConverterProtocol::WriteError, out.problem());
    return Reply::done(frames);
}
