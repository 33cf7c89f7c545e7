#include "converter/outputfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The result is copied to the output in pieces of this size.
constexpr std::size_t Piece = std::size_t(1) << 20;

} // namespace

OutputFile::OutputFile(int descriptor)
    : m_descriptor(descriptor)
{
    const int own = ::memfd_create("vitrello-result", MFD_CLOEXEC);
    if (own < 0) {
        fail();
        return;
    }
    m_stream = ::fdopen(own, "w+b");
    if (!m_stream) {
        fail();
        ::close(own);
    }
}

OutputFile::~OutputFile()
{
    if (m_stream)
        std::fclose(m_stream);
}

bool OutputFile::fail()
{
    m_problem = std::strerror(errno);
    return false;
}

off_t OutputFile::size()
{
    struct stat status;
    if (!m_stream || std::fflush(m_stream) != 0 || ::fstat(::fileno(m_stream), &status) != 0)
        return -1;
    return status.st_size;
}

bool OutputFile::empty()
{
    return size() <= 0;
}

bool OutputFile::deliver()
{
    // The encoder may have seeked back to finish its header: the file's size is the result's.
    const off_t length = size();
    if (length < 0)
        return fail();
    const int own = ::fileno(m_stream);
    // No larger than the result, and not cleared: a small result is most of a quick start, and
    // clearing a whole piece would cost it more than its copy does. Only what pread fills is read.
    const std::size_t pieceSize = std::size_t(std::min<off_t>(length, off_t(Piece)));
    const std::unique_ptr<char[]> piece(new char[pieceSize]);
    for (off_t at = 0; at < length;) {
        const ssize_t got = ::pread(own, piece.get(), pieceSize, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return fail();
        }
        at += got;
        const char *next = piece.get();
        std::size_t left = std::size_t(got);
        while (left > 0) {
            const ssize_t put = ::write(m_descriptor, next, left);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return fail();
            next += put;
            left -= std::size_t(put);
        }
    }
    return true;
}
