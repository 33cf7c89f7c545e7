/*
 * Measures the processor time of the whole process against an end fixed at construction.
 * ImageMagick's progress reports go through report() to passedSinceLastTick(), which reads the
 * processor clock at most once per coarse-clock tick by claiming the tick in m_lastLook. It then
 * defers to passed(), which latches m_passed, so once the end is reached every later answer is
 * true without a clock read.
 */
#include "converter/filedeadline.h"

#include <ctime>

namespace {

// "60 s", "0.25 s".
std::string seconds(std::chrono::milliseconds span)
{
    // Whole seconds come first, then the milliseconds left over. For 1050 ms the rest is 50, and
    // 1000 + 50 gives "1050", whose tail "050" keeps its leading zero and loses its trailing one,
    // giving "1.05 s".
    std::string text = std::to_string(span.count() / 1000);
    if (const auto rest = span.count() % 1000) {
        std::string fraction = std::to_string(1000 + rest).substr(1);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += '.' + fraction;
    }
    return text + " s";
}

} // namespace

FileDeadline::FileDeadline(std::chrono::milliseconds span)
    : m_span(span)
    , m_end(processorTime() + span)
{
}

void FileDeadline::watch(MagickWand *wand)
{
    MagickSetProgressMonitor(wand, &FileDeadline::report, this);
}

bool FileDeadline::passed() const
{
    if (!m_passed && processorTime() >= m_end)
        m_passed = true;
    return m_passed;
}

std::string FileDeadline::reason() const
{
    return "the picture took more than " + seconds(m_span) + " of processor time";
}

// All of the process's threads: ImageMagick spreads a picture's work over several.
std::chrono::nanoseconds FileDeadline::processorTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool FileDeadline::passedSinceLastTick() const
{
    if (m_passed)
        return true;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const std::int64_t tick = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    std::int64_t last = m_lastLook.load(std::memory_order_relaxed);
    // Of the threads that report within one tick, one reads the processor clock.
    if (tick == last || !m_lastLook.compare_exchange_strong(last, tick, std::memory_order_relaxed))
        return false;
    return passed();
}

MagickBooleanType FileDeadline::report(const char *, MagickOffsetType, MagickSizeType, void *deadline)
{
    return static_cast<const FileDeadline *>(deadline)->passedSinceLastTick() ? MagickFalse : MagickTrue;
}
