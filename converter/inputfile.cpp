/*
 * Reads a whole regular file into memory through a descriptor, starting at offset zero. A size
 * limit is checked first against the file's size, then again while reading. On failure it sets the
 * outcome and a reason, and leaves no bytes.
 */
#include "converter/inputfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string tooLarge(std::size_t limit)
{
    // The limit is shown in whole MiB, rounded down: 33554432 gives "32 MiB".
    return "the file is larger than " + std::to_string(limit >> 20) + " MiB";
}

} // namespace

InputFile::InputFile(int descriptor, std::size_t limit)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        m_outcome = Outcome::Failed;
        m_problem = std::strerror(errno);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        m_outcome = Outcome::Failed;
        m_problem = "the input is not a regular file";
        return;
    }
    if (std::size_t(status.st_size) > limit) {
        m_outcome = Outcome::TooLarge;
        m_problem = tooLarge(limit);
        return;
    }
    // The file may still grow while it is read: one byte more than it had shows that.
    m_bytes.resize(std::size_t(status.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == m_bytes.size()) {
            // The buffer is only ever full at limit + 1 bytes or fewer, so being full past the
            // limit means the file grew too large.
            if (done > limit) {
                m_outcome = Outcome::TooLarge;
                m_problem = tooLarge(limit);
                m_bytes.clear();
                return;
            }
            // The buffer doubles, capped at limit + 1. With a 10-byte file and a limit of 100, the
            // buffer starts at 11 bytes and then grows to min(101, 22) = 22.
            m_bytes.resize(std::min(limit + 1, done * 2));
        }
        // pread reads at an explicit offset, so the descriptor's own offset is neither used nor
        // moved.
        const ssize_t got = ::pread(descriptor, m_bytes.data() + done, m_bytes.size() - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_outcome = Outcome::Failed;
            m_problem = std::strerror(errno);
            m_bytes.clear();
            return;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    // The vector shrinks to the bytes actually read, which may be fewer if the file shrank.
    m_bytes.resize(done);
}
