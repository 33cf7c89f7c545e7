#include "converter/filedeadline.h"

FileDeadline::FileDeadline(std::chrono::milliseconds span)
    : m_span(span)
    , m_end(std::chrono::steady_clock::now() + span)
{
}

void FileDeadline::watch(MagickWand *wand)
{
    MagickSetProgressMonitor(wand, &FileDeadline::report, this);
}

bool FileDeadline::passed() const
{
    if (!m_passed && std::chrono::steady_clock::now() >= m_end)
        m_passed = true;
    return m_passed;
}

MagickBooleanType FileDeadline::report(const char *, MagickOffsetType, MagickSizeType, void *deadline)
{
    return static_cast<const FileDeadline *>(deadline)->passed() ? MagickFalse : MagickTrue;
}
