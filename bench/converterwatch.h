#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

// Watches the memory of this process and of the converter programs it starts (its child
// processes) while a run goes on. A thread of its own looks every few milliseconds, so the
// window's thread does no extra work, and notes:
//   - each converter's peak (VmHWM in /proc/PID/status, which only grows), as last seen before
//     the converter ended;
//   - the largest sum of the resident memory (VmRSS) of this process and its converters seen at
//     one moment: what the whole program held at once;
//   - each converter's processor time, as last seen, beside this process's own: where the
//     run's work went.
// A child is counted only once it runs the converter: between fork and exec it is a copy of
// this process and shows this process's memory. For the same reason the kernel's account of
// the children (getrusage, or the "maximum resident set size" of /usr/bin/time) is no measure
// of a converter: it keeps the largest size a child ever had, and that is the copy's.
class ConverterWatch
{
public:
    explicit ConverterWatch(int intervalMilliseconds = 10);
    ~ConverterWatch();
    ConverterWatch(const ConverterWatch &) = delete;
    ConverterWatch &operator=(const ConverterWatch &) = delete;

    void start();
    void stop();

    // After stop(), once the run's converters have ended: "key value" lines, sizes in megabytes:
    //   converters_started  the converters seen
    //   converter_peaks_mb  each converter's peak as last seen, in the order they were started
    //   converter_peak_mb   the largest of them
    //   window_peak_mb      this process's peak (the window's process)
    //   whole_peak_mb       the most the window's process and its converters held at once
    //   peaks_summed_mb     the window's peak plus every converter's peak: what the whole
    //                       program would hold if all the peaks came at once (a peak shorter
    //                       than the interval between looks shows here, not in whole_peak_mb)
    //   window_cpu_s        this process's processor time (user and system) while watched,
    //                       the watch's own looks included (a few per cent of it)
    //   converters_cpu_s    the converters' processor time, summed
    void print(std::FILE *out) const;

    // This process's resident memory now (VmRSS), in megabytes; -1 when it cannot be read.
    static double residentMegabytes();

private:
    void watch();
    void look();

    const int m_interval;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    struct Converter
    {
        int pid = 0;
        long peakKilobytes = 0;
        double cpuSeconds = 0;
    };
    // In the order they were first seen.
    std::vector<Converter> m_converters;
    long m_wholePeak = 0;
    double m_cpuAtStart = 0;
};
