#include "converter/outputfile.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

OutputFile::OutputFile(int descriptor)
    : m_descriptor(descriptor)
{
}

bool OutputFile::write(const void *data, std::size_t size)
{
    const char *next = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t put = ::write(m_descriptor, next, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            m_problem = std::strerror(errno);
            return false;
        }
        next += put;
        size -= std::size_t(put);
    }
    return true;
}
