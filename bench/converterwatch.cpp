#include "converterwatch.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The whole of a small file of /proc; empty when it cannot be read (the process has ended).
std::string readSmallFile(const std::string &path)
{
    std::string text;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    ::close(file);
    return text;
}

// A "Name:   1234 kB" line of a status text, in kilobytes; -1 when it is not there.
long statusKilobytes(const std::string &status, const char *name)
{
    const std::string key = std::string("\n") + name + ':';
    const size_t at = status.find(key);
    if (at == std::string::npos)
        return -1;
    return std::strtol(status.c_str() + at + key.size(), nullptr, 10);
}

// The child processes of this process, from the lists each of its threads keeps.
std::vector<int> children()
{
    std::vector<int> pids;
    DIR *tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return pids;
    while (const dirent *task = ::readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        const std::string list = readSmallFile(std::string("/proc/self/task/") + task->d_name + "/children");
        const char *at = list.c_str();
        char *end = nullptr;
        for (long pid = std::strtol(at, &end, 10); end != at; pid = std::strtol(at, &end, 10)) {
            pids.push_back(int(pid));
            at = end;
        }
    }
    ::closedir(tasks);
    return pids;
}

// The program a process runs; empty when it has ended.
std::string programOf(const std::string &process)
{
    char target[4096];
    const ssize_t length = ::readlink(("/proc/" + process + "/exe").c_str(), target, sizeof target);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// The processor time, user and system, of a process so far, from its stat line; -1 when it
// has ended.
double cpuSecondsOf(const std::string &process)
{
    const std::string stat = readSmallFile("/proc/" + process + "/stat");
    // The program's name, in parentheses, may hold spaces: the fields are counted after it.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    // Field 3 is the state, a letter; utime and stime are fields 14 and 15.
    const size_t state = stat.find_first_not_of(' ', nameEnd + 1);
    if (state == std::string::npos)
        return -1;
    const char *at = stat.c_str() + state + 1;
    char *end = nullptr;
    double ticks = 0;
    for (int field = 4; field <= 15; ++field) {
        const double value = std::strtod(at, &end);
        if (end == at)
            return -1;
        if (field >= 14)
            ticks += value;
        at = end;
    }
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

double seconds(const timeval &time)
{
    return double(time.tv_sec) + time.tv_usec / 1e6;
}

double ownCpuSeconds()
{
    rusage self{};
    ::getrusage(RUSAGE_SELF, &self);
    return seconds(self.ru_utime) + seconds(self.ru_stime);
}

double megabytes(long kilobytes)
{
    return kilobytes / 1024.0;
}

} // namespace

ConverterWatch::ConverterWatch(int intervalMilliseconds)
    : m_interval(intervalMilliseconds)
{
}

ConverterWatch::~ConverterWatch()
{
    stop();
}

void ConverterWatch::start()
{
    m_stopping = false;
    m_cpuAtStart = ownCpuSeconds();
    m_thread = std::thread([this] { watch(); });
}

void ConverterWatch::stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ConverterWatch::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        look();
        m_wake.wait_for(lock, std::chrono::milliseconds(m_interval), [this] { return m_stopping; });
    }
}

void ConverterWatch::look()
{
    static const std::string self = programOf("self");
    long whole = statusKilobytes(readSmallFile("/proc/self/status"), "VmRSS");
    for (const int pid : children()) {
        const std::string process = std::to_string(pid);
        if (programOf(process) == self) // not yet the converter
            continue;
        const std::string status = readSmallFile("/proc/" + process + "/status");
        const long peak = statusKilobytes(status, "VmHWM");
        const long resident = statusKilobytes(status, "VmRSS");
        if (peak < 0 || resident < 0) // ended meanwhile, or a zombie not yet reaped
            continue;
        whole += resident;
        auto known = std::find_if(m_converters.begin(), m_converters.end(),
                                  [pid](const Converter &converter) { return converter.pid == pid; });
        if (known == m_converters.end())
            known = m_converters.insert(m_converters.end(), Converter{pid, 0, 0});
        known->peakKilobytes = std::max(known->peakKilobytes, peak);
        known->cpuSeconds = std::max(known->cpuSeconds, cpuSecondsOf(process));
    }
    m_wholePeak = std::max(m_wholePeak, whole);
}

void ConverterWatch::print(std::FILE *out) const
{
    rusage self{};
    ::getrusage(RUSAGE_SELF, &self);
    long sum = 0;
    long largest = 0;
    double cpu = 0;
    std::fprintf(out, "converters_started %d\n", int(m_converters.size()));
    std::fprintf(out, "converter_peaks_mb");
    for (const Converter &converter : m_converters) {
        std::fprintf(out, " %.1f", megabytes(converter.peakKilobytes));
        sum += converter.peakKilobytes;
        largest = std::max(largest, converter.peakKilobytes);
        cpu += converter.cpuSeconds;
    }
    std::fprintf(out, "\nconverter_peak_mb %.1f\n", megabytes(largest));
    std::fprintf(out, "window_peak_mb %.1f\n", megabytes(self.ru_maxrss));
    std::fprintf(out, "whole_peak_mb %.1f\n", megabytes(m_wholePeak));
    std::fprintf(out, "peaks_summed_mb %.1f\n", megabytes(self.ru_maxrss + sum));
    std::fprintf(out, "window_cpu_s %.3f\n", ownCpuSeconds() - m_cpuAtStart);
    std::fprintf(out, "converters_cpu_s %.3f\n", cpu);
}

double ConverterWatch::residentMegabytes()
{
    const long kilobytes = statusKilobytes(readSmallFile("/proc/self/status"), "VmRSS");
    return kilobytes < 0 ? -1 : kilobytes / 1024.0;
}
