#pragma once

#include "converter/magickapi.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

// The processor time one file may take: what the converter's threads together spend on it
// from the moment it is handed over (opening, reading and the header walk included). Time in
// which the converter waits or is paused (a busy machine, a SIGSTOP, a suspended laptop) does
// not count, so a file is never given up for the machine's sake. ImageMagick reports its
// progress while it decodes, paints and encodes (from several threads at once); once the
// deadline has passed, the answer to such a report stops the work. Some decoders then end
// quietly with half a picture, so the converter asks passed() after every step rather than
// trust their words. ImageMagick reports every row of every step, and the processor clock is a
// system call each time it is read: a report reads it only once the coarse wall clock (read
// without one) has moved on since the last reading, so a report that stops the work comes at
// most one tick of that clock late; passed() always reads it.
class FileDeadline
{
public:
    explicit FileDeadline(std::chrono::milliseconds span);
    FileDeadline(const FileDeadline &) = delete;
    FileDeadline &operator=(const FileDeadline &) = delete;

    // Watches the work on this wand's pictures, those it reads from now on included. The
    // deadline must outlive the wand.
    void watch(MagickWand *wand);
    bool passed() const;
    std::chrono::milliseconds span() const { return m_span; }
    // What happened to a file whose deadline passed, in the words of a reply.
    std::string reason() const;

private:
    static std::chrono::nanoseconds processorTime();
    static MagickBooleanType report(const char *tag, MagickOffsetType offset, MagickSizeType span, void *deadline);
    bool passedSinceLastTick() const;

    const std::chrono::milliseconds m_span;
    const std::chrono::nanoseconds m_end;
    mutable std::atomic<bool> m_passed{false};
    // The coarse clock's reading, in nanoseconds, when a report last read the processor clock.
    mutable std::atomic<std::int64_t> m_lastLook{-1};
};
