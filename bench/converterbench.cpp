// Feeds files to ONE converter program over its socket (see converter/protocol.h), one after
// the other as a run does, and prints what it measured as "key value" lines:
//   files            the files handed over
//   failed           those the converter did not answer with "done"
//   converter_cpu_s  the converter's processor time (user and system), from its start to its
//                    end, start-up included: the kernel's account of the ended child
//   wall_s           time from the converter's start to its end
//   converterbench --into FOLDER --list FILE [--colour C] [--tolerance N]
// The converter is the one built with it.
// FILE holds one path per line; each result goes into FOLDER under the input's name. The
// colour is white and the tolerance 10 unless told. Exit status 0 when every file was done.

#include "protocol/protocol.h"
#include "protocol/request.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string baseName(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string program = VITRELLO_BENCH_CONVERTER;
    std::string into, list, colour = "white";
    double tolerance = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--into")
            into = argv[i + 1];
        else if (option == "--list")
            list = argv[i + 1];
        else if (option == "--colour")
            colour = argv[i + 1];
        else if (option == "--tolerance")
            tolerance = std::strtod(argv[i + 1], nullptr);
    }
    std::vector<std::string> files;
    std::ifstream names(list);
    for (std::string line; std::getline(names, line);)
        if (!line.empty())
            files.push_back(line);
    if (into.empty() || files.empty()) {
        std::fprintf(stderr, "usage: converterbench --into FOLDER --list FILE [--colour C] [--tolerance N]\n");
        return 2;
    }

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return 2;
    const auto started = std::chrono::steady_clock::now();
    const pid_t converter = ::fork();
    if (converter == 0) {
        ::dup2(ends[1], ConverterProtocol::SocketDescriptor);
        ::execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);

    // Each result keeps its file's format, as mogrify keeps it.
    Request convert;
    convert.recipe.colour = colour;
    convert.recipe.tolerance = tolerance;
    int failed = 0;
    std::vector<char> reply(ConverterProtocol::MaximumMessage);
    for (const std::string &file : files) {
        const int input = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const int output = ::open((into + "/" + baseName(file)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool sent = input >= 0 && output >= 0 && convert.send(ends[0], input, output);
        ::close(input);
        ::close(output);
        const ssize_t length = sent ? ::recv(ends[0], reply.data(), reply.size(), 0) : -1;
        const std::string answer = length > 0 ? std::string(reply.data(), std::size_t(length)) : std::string();
        if (answer.rfind(std::string(ConverterProtocol::Done) + "\n", 0) != 0) {
            ++failed;
            std::fprintf(stderr, "%s: %s\n", file.c_str(), answer.c_str());
        }
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(converter, &status, 0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                       + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("files %zu\nfailed %d\nconverter_cpu_s %.3f\nwall_s %.3f\n", files.size(), failed, cpu, wall);
    return failed == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
