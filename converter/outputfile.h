#pragma once

#include <cstdio>
#include <string>

#include <sys/types.h>

// The output file the converter was handed. ImageMagick writes the result into a file of the
// converter's own, held in memory, and only the finished result goes to the output, all of its
// bytes, however many the system takes at a time: nothing reaches the output when the
// conversion fails. ImageMagick's TIFF encoder seeks about in what it writes, which its memory
// blobs do not always allow (a picture whose pixels end at 64 KiB fails there) and an output
// opened only for writing need not allow; the converter's own file allows it.
class OutputFile
{
public:
    explicit OutputFile(int descriptor);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Where ImageMagick writes the result; null when the converter could not make its file
    // (problem() says why).
    std::FILE *stream() const { return m_stream; }
    // Whether anything was written to the stream.
    bool empty();
    // Copies the result to the output. False when the system refused (a full disk, a failing
    // device); problem() then says why.
    bool deliver();
    const std::string &problem() const { return m_problem; }

private:
    // The bytes written so far; -1 when the system cannot say.
    off_t size();
    bool fail();

    int m_descriptor;
    std::FILE *m_stream = nullptr;
    std::string m_problem;
};
