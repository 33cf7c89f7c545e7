// The driver of bench/edges_bench.sh: converts one picture with the converter's own code, as
// vitrello-convert does for a request, with the choices named, and prints the median processor
// time (all threads) and wall time of the conversions (reading the file, painting and writing
// the result included) and the converter's reply. On a busy machine the processor time is the
// steadier of the two.
//   edgesbench IN OUT COLOUR TOLERANCE [background-only] [soft-edges] [trim] [--repeat N]

#include "converter/converter.h"
#include "converter/magicksession.h"
#include "protocol/reply.h"
#include "protocol/request.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

double processorMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s IN OUT COLOUR TOLERANCE [background-only] [soft-edges] [trim] [--repeat N]\n",
                     argv[0]);
        return 2;
    }
    std::string choices;
    int repeat = 1;
    for (int i = 5; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else
            choices += word + "=1\n";
    }
    const std::string output = argv[2];
    const std::string extension = output.substr(output.rfind('.') + 1);
    const std::string text = std::string("convert\ncolour=") + argv[3] + "\ntolerance=" + argv[4] + "\n" + choices
                             + "extension=" + extension + "\n";

    MagickSession session;
    if (!session.ready()) {
        std::fprintf(stderr, "edgesbench: %s\n", session.problem().c_str());
        return 1;
    }
    std::string problem;
    const std::optional<Request> request = Request::decode(text, problem);
    if (!request) {
        std::fprintf(stderr, "edgesbench: %s\n", problem.c_str());
        return 1;
    }
    Converter converter(session);
    std::vector<double> times;
    std::vector<double> processor;
    std::string reply;
    for (int round = 0; round < repeat; ++round) {
        const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (in < 0 || out < 0) {
            std::perror("edgesbench");
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        const double startProcessor = processorMs();
        reply = converter.handle(*request, in, out).encode();
        processor.push_back(processorMs() - startProcessor);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ::close(in);
        ::close(out);
        if (reply.rfind("done", 0) != 0) {
            std::fprintf(stderr, "edgesbench: %s", reply.c_str());
            return 1;
        }
    }
    std::printf("median_processor_ms %.1f\nmedian_ms %.1f\n%s", median(processor), median(times), reply.c_str());
    return 0;
}
