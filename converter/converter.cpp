#include "converter/converter.h"

#include "converter/animationencoder.h"
#include "converter/colourkey.h"
#include "converter/declaredsize.h"
#include "converter/filedeadline.h"
#include "converter/formatfence.h"
#include "converter/inputfile.h"
#include "converter/magickapi.h"
#include "converter/magickhandles.h"
#include "converter/magicksession.h"
#include "converter/outputfile.h"
#include "converter/outputformat.h"
#include "converter/pngwriter.h"
#include "protocol/protocol.h"
#include "protocol/reply.h"
#include "protocol/request.h"
#include "converter/webpanimation.h"

#include <utility>

namespace {

Reply failed(const char *reason, const std::string &message)
{
    return Reply::failure(reason).withMessage(message);
}

// ImageMagick's words without the place in its sources and without the empty file name of a
// picture that has none ("improper image header `' @ error/gif.c/ReadGIFImage/1047"), nor
// that name's frame number alone ("no pixels defined in cache `[0]'").
std::string words(const std::string &description)
{
    std::string text = description.substr(0, description.rfind(" @ "));
    const std::size_t quote = text.rfind(" `");
    if (quote != std::string::npos && text.back() == '\'') {
        const std::string quoted = text.substr(quote + 2, text.size() - quote - 3);
        const bool frameNumber = quoted.size() > 2 && quoted.front() == '[' && quoted.back() == ']'
                                 && quoted.find_first_not_of("0123456789", 1) == quoted.size() - 1;
        if (quoted.empty() || quoted.back() == ':' || frameNumber)
            text.resize(quote);
    }
    return text;
}

// Whether ImageMagick reported an error (not a warning) for the wand's pictures, even where
// the step itself went on.
bool failedIn(MagickWand *wand)
{
    return MagickGetExceptionType(wand) >= ErrorException;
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

// A picture of one frame, in the written format: a PNG by the converter's own writer (see
// PngWriter), anything else by ImageMagick's encoder.
bool writePicture(MagickWand *wand, const OutputFormat &written, OutputFile &out)
{
    if (!PngWriter::writes(written.coder()))
        return MagickWriteImagesFile(wand, out.stream()) != MagickFalse;
    return PngWriter().write(wand, out.stream());
}

} // namespace

Converter::Converter(const MagickSession &session, std::chrono::milliseconds timePerFile)
    : m_session(session)
    , m_timePerFile(timePerFile)
{
}

void Converter::waiting()
{
    m_session.giveBackKeptMemory();
}

Reply Converter::handle(const Request &request, int input, int output)
{
    // The file's time runs from here: reading it and walking its headers count too. The
    // deadline outlives the wand that reports to it.
    FileDeadline deadline(m_timePerFile);
    ColourKey key(request.recipe);
    if (!key.knowsColour())
        return failed(ConverterProtocol::BadRequest, "ImageMagick knows no colour \"" + request.recipe.colour + "\"");

    const InputFile file(input, ResourceLimits::FileSize);
    if (file.outcome() == InputFile::Outcome::TooLarge)
        return failed(ConverterProtocol::OverLimit, file.problem());
    if (file.outcome() == InputFile::Outcome::Failed)
        return failed(ConverterProtocol::ReadError, file.problem());

    const FormatFence::Format format = FormatFence::recognise(file.bytes());
    if (format == FormatFence::Format::None)
        return Reply::failure(ConverterProtocol::NotAPicture);
    const DeclaredSize declared = DeclaredSize::read(format, file.bytes());
    if (deadline.passed())
        return failed(ConverterProtocol::OverTime, deadline.reason());
    const std::string excess = m_session.limits().exceeded(declared);
    if (!excess.empty())
        return failed(ConverterProtocol::OverLimit, excess);

    const OutputFormat written(request.extension, FormatFence::coder(format), m_session);
    if (written.refused())
        return Reply::failure(ConverterProtocol::CannotWriteFormat).withFormat(written.name());

    Wand wand(NewMagickWand(), &DestroyMagickWand);
    deadline.watch(wand.get());
    // Only the fence's decoder: the format is named, so ImageMagick does not guess it.
    MagickSetFormat(wand.get(), FormatFence::coder(format));
    // A decoder that meets damage it cannot get past reports an error but may still hand over
    // a picture, with whatever its memory held where the damage was: only a warning lets the
    // picture through.
    if (!MagickReadImageBlob(wand.get(), file.bytes().data(), file.bytes().size()) || failedIn(wand.get())
        || deadline.passed())
        return libraryFailure(wand.get(), deadline, m_session.limits(), declared,
                              std::string("decode the ") + FormatFence::coder(format) + " picture");
    MagickClearException(wand.get());

    const std::size_t frames = MagickGetNumberImages(wand.get());
    if (format == FormatFence::Format::WebP) {
        const WebPAnimation container(file.bytes());
        if (container.animated() && container.frames() != frames)
            return failed(ConverterProtocol::LibraryError, "the WebP animation is damaged: libwebp cannot read its frames");
    }
    const bool oneFrame = request.frame.has_value();
    if (oneFrame && *request.frame >= frames)
        return failed(ConverterProtocol::BadRequest, "the picture has no frame " + std::to_string(*request.frame));
    if (frames > 1 && !written.holdsSeveralFrames() && !oneFrame)
        return Reply::failure(ConverterProtocol::TooManyFrames).withFrames(frames).withFormat(written.name());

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
        // Putting the frames together complains of a frame that lies wholly outside the canvas
        // (one that no viewer shows, and that it leaves out as it should); every frame it puts
        // together decoded without an error, so only a missing result fails.
        MagickClearException(shown.get());
        wand = std::move(shown);
        deadline.watch(wand.get());
    }

    const ColourKey::Outcome painted = key.paint(wand.get(), animation, written.transparency(), deadline);
    if (painted == ColourKey::Outcome::NoBackgroundColour)
        return Reply::failure(ConverterProtocol::NoBackgroundColour);
    if (painted == ColourKey::Outcome::Failed)
        return libraryFailure(wand.get(), deadline, m_session.limits(), declared, "make the colour transparent");
    MagickResetIterator(wand.get());
    while (MagickNextImage(wand.get())) {
        if (!MagickSetImageFormat(wand.get(), written.coder().c_str()))
            return libraryFailure(wand.get(), deadline, m_session.limits(), declared, "write " + written.name());
    }
    MagickSetFormat(wand.get(), written.coder().c_str());
    if (oneFrame && frames > 1) {
        // The frame asked for alone, as it shows (put together above when it animates).
        MagickSetIteratorIndex(wand.get(), ssize_t(*request.frame));
        Wand single(MagickGetImage(wand.get()), &DestroyMagickWand);
        if (!single)
            return libraryFailure(wand.get(), deadline, m_session.limits(), declared, "take out the frame");
        wand = std::move(single);
        deadline.watch(wand.get());
        MagickSetFormat(wand.get(), written.coder().c_str());
    }

    // The same picture and choices give the same bytes every time: no time of writing goes into
    // a PNG result (nor into the PNG pictures inside an icon).
    MagickSetOption(wand.get(), "png:exclude-chunk", "date,time");
    OutputFile out(output);
    if (!out.stream())
        return failed(ConverterProtocol::WriteError, out.problem());
    const bool encoded = animation && !oneFrame ? AnimationEncoder(deadline).encode(wand.get(), written.coder(), out)
                                   : writePicture(wand.get(), written, out);
    if (!encoded || failedIn(wand.get()) || out.empty() || deadline.passed())
        return libraryFailure(wand.get(), deadline, m_session.limits(), declared, "write " + written.name());
    if (!out.deliver())
        return failed(ConverterProtocol::WriteError, out.problem());
    Reply done = Reply::success(frames);
    if (request.recipe.automaticColour())
        done.withColour(key.found());
    return done;
}
