#pragma once

#include <cstddef>
#include <string>

// The output file the converter was handed, written through its descriptor: all of the bytes,
// however many the system takes at a time.
class OutputFile
{
public:
    explicit OutputFile(int descriptor);

    // False when the system refused (a full disk, a failing device); problem() then says why.
    bool write(const void *data, std::size_t size);
    const std::string &problem() const { return m_problem; }

private:
    int m_descriptor;
    std::string m_problem;
};
