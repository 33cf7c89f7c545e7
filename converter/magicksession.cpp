#include "converter/magicksession.h"

#include "converter/magickapi.h"
#include "converter/magickhandles.h"
#include "converter/policytext.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <malloc.h>

namespace {

// Every buffer ImageMagick takes starts out zero. A decoder that leaves part of a picture
// unwritten (a strip it could not read, an animation's frame it did not decode) then leaves
// zeros, never the pixels of a picture the converter read before: what a file gives does not
// depend on what the converter did earlier.
void *zeroed(std::size_t size)
{
    return std::calloc(1, size);
}

void *resizedZeroed(void *memory, std::size_t size)
{
    const std::size_t before = memory ? malloc_usable_size(memory) : 0;
    void *resized = std::realloc(memory, size);
    if (resized && size > before)
        std::memset(static_cast<char *>(resized) + before, 0, size - before);
    return resized;
}

void *alignedZeroed(std::size_t size, std::size_t alignment)
{
    void *memory = nullptr;
    if (posix_memalign(&memory, alignment, size) != 0)
        return nullptr;
    std::memset(memory, 0, size);
    return memory;
}

// A converter takes one picture after another, and the buffers of one are about the sizes the
// next needs. Kept for it instead of being handed back to the system, they spare the system's
// mapping and clearing of fresh pages: a fifth of a large picture's processor time
// (bench/converter_bench.sh). A buffer larger than RecycledUpTo still comes from and goes back
// to the system at once, and at most KeptBetweenPictures stays held between pictures; a converter
// that waits for the user (the preview's, or one kept for a run) gives it all back.
constexpr int RecycledUpTo = 32 << 20;
constexpr int KeptBetweenPictures = 128 << 20;

} // namespace

MagickSession::MagickSession()
{
    // Before ImageMagick takes its first buffer.
    mallopt(M_MMAP_THRESHOLD, RecycledUpTo);
    mallopt(M_TRIM_THRESHOLD, KeptBetweenPictures);
    SetMagickMemoryMethods(&zeroed, &resizedZeroed, &std::free);
    SetMagickAlignedMemoryMethods(&alignedZeroed, &std::free);
    MagickWandGenesis();
    ExceptionInfo *exception = AcquireExceptionInfo();
    if (!SetMagickSecurityPolicy(ConverterPolicy::Text, exception)) {
        m_problem = "ImageMagick did not take the converter's policy";
        if (exception->reason)
            m_problem += std::string(": ") + exception->reason;
    } else if (IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, "SVG")) {
        // A policy that is read but does not hold would leave every decoder open.
        m_problem = "the converter's policy does not hold: ImageMagick still reads SVG";
    }
    DestroyExceptionInfo(exception);
    m_limits.apply();
    if (ready()) {
        loadCoders();
        listFormats();
    }
}

// A picture of two pixels with an alpha channel is written in the formats the converter writes
// with ImageMagick's coders and read back, which loads each coder with the libraries it decodes
// and encodes with, the colour names and the coders' names; GIF is only read (from the smallest
// GIF there is), as ImageMagick's GIF encoder takes half a second of processor time for any
// picture. A picture that is not one loads the texts of ImageMagick's messages; the time zone is
// what ImageMagick's readers stamp a picture with.
void MagickSession::loadCoders()
{
    static const unsigned char Gif[] = {'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0,    0x80,
                                        0,    0,    0xff, 0xff, 0xff, 0,    0,    0,    0x21, 0xf9, 4,
                                        1,    0,    0,    0,    0,    0x2c, 0,    0,    0,    0,    1,
                                        0,    1,    0,    0,    2,    2,    0x44, 1,    0,    0x3b};
    ::tzset();
    Wand wand(NewMagickWand(), &DestroyMagickWand);
    Colour colour(NewPixelWand(), &DestroyPixelWand);
    PixelSetColor(colour.get(), "white");
    MagickNewImage(wand.get(), 2, 1, colour.get());
    MagickSetImageAlphaChannel(wand.get(), SetAlphaChannel);
    const auto read = [](const char *format, const void *bytes, std::size_t length) {
        Wand decoded(NewMagickWand(), &DestroyMagickWand);
        MagickSetFormat(decoded.get(), format);
        MagickReadImageBlob(decoded.get(), bytes, length);
    };
    for (const char *format : {"PNG", "JPEG", "BMP", "TIFF", "WEBP", "ICO"}) {
        Wand copy(CloneMagickWand(wand.get()), &DestroyMagickWand);
        MagickSetImageFormat(copy.get(), format);
        std::size_t length = 0;
        Blob bytes(MagickGetImageBlob(copy.get(), &length), &MagickRelinquishMemory);
        if (bytes)
            read(format, bytes.get(), length);
    }
    read("GIF", Gif, sizeof Gif);
    read("PNG", "none", 4);
}

// The coders' own names and the other names they go by.
void MagickSession::listFormats()
{
    ExceptionInfo *exception = AcquireExceptionInfo();
    std::size_t count = 0;
    char **modules = GetModuleList("*", MagickImageCoderModule, &count, exception);
    for (std::size_t i = 0; modules && i < count; ++i) {
        std::string name = modules[i];
        for (char &c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        m_formats.insert(name);
        RelinquishMagickMemory(modules[i]);
    }
    RelinquishMagickMemory(modules);
    const CoderInfo **aliases = GetCoderInfoList("*", &count, exception);
    for (std::size_t i = 0; aliases && i < count; ++i)
        m_formats.insert(aliases[i]->magick);
    RelinquishMagickMemory(const_cast<CoderInfo **>(aliases));
    DestroyExceptionInfo(exception);
}

void MagickSession::giveBackKeptMemory() const
{
    malloc_trim(0);
}

MagickSession::~MagickSession()
{
    MagickWandTerminus();
}
