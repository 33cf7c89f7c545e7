#include "converter/magicksession.h"

#include "converter/magickapi.h"
#include "converter/policytext.h"

#include <cstdlib>
#include <cstring>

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
}

void MagickSession::giveBackKeptMemory() const
{
    malloc_trim(0);
}

MagickSession::~MagickSession()
{
    MagickWandTerminus();
}
