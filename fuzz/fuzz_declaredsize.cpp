// The converter reads the sizes a picture's headers claim before any decoder sees the bytes,
// for every file that passes the format fence; whatever the bytes, the walk ends soon, reads
// nothing outside them, and gives sizes that hang together.
#include "converter/declaredsize.h"
#include "converter/formatfence.h"
#include "converter/resourcelimits.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    const FormatFence::Format format = FormatFence::recognise(bytes);
    if (format == FormatFence::Format::None)
        return 0;
    const DeclaredSize declared = DeclaredSize::read(format, bytes);
    if (declared.frames() > ResourceLimits::Frames + 1)
        std::abort(); // counted beyond one more than any converter takes
    if (declared.largestWidth() > declared.widest() || declared.largestHeight() > declared.tallest())
        std::abort();
    if (declared.frames() == 0 && (declared.widest() != 0 || declared.tallest() != 0))
        std::abort(); // a size without a frame it belongs to
    return 0;
}
