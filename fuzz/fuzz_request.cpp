// The converter decodes every request it is sent; whatever the bytes, decoding ends with a
// request or a problem. A request it takes is one the program can send: encoded again it is
// decoded again to the same request.
#include "protocol/request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string problem;
    const std::optional<Request> request =
        Request::decode(std::string_view(reinterpret_cast<const char *>(data), size), problem);
    if (!request) {
        if (problem.empty())
            std::abort(); // refused without a word
        return 0;
    }
    const std::string text = request->encode();
    std::string again;
    const std::optional<Request> decoded = Request::decode(text, again);
    if (!decoded || decoded->encode() != text)
        std::abort();
    return 0;
}
