#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The input's bytes, read through the descriptor the converter was handed, from the file's
// start whatever its offset. Only a regular file is read, and only up to a limit: a file
// larger than that is not read at all.
class InputFile
{
public:
    enum class Outcome { Read, TooLarge, Failed };

    InputFile(int descriptor, std::size_t limit);

    Outcome outcome() const { return m_outcome; }
    // Why the file was not read: the system's words, or the size that is too large.
    const std::string &problem() const { return m_problem; }
    const std::vector<unsigned char> &bytes() const { return m_bytes; }

private:
    Outcome m_outcome = Outcome::Read;
    std::string m_problem;
    std::vector<unsigned char> m_bytes;
};
