// The cheapest converter a run can start: it copies its input to its output and does nothing
// else, so a benchmark of many files measures the program that starts the converters, not the
// converter. It takes the converter's arguments (see ConverterArguments):
//   standinconverter -define filename:literal=true INPUT -transparent COLOUR OUTPUT
// Linked statically and free of Qt, so starting it costs next to nothing.

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace {

int fail(const char *what, const char *path)
{
    const char *reason = std::strerror(errno);
    for (const char *part : {"standinconverter: ", what, " ", path, ": ", reason, "\n"})
        static_cast<void>(::write(2, part, std::strlen(part)));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 7) {
        static const char usage[] = "standinconverter: expected the 6 arguments of the converter\n";
        static_cast<void>(::write(2, usage, sizeof usage - 1));
        return 2;
    }
    const char *input = argv[3];
    const char *output = argv[6];
    const int in = ::open(input, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail("cannot read", input);
    const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0)
        return fail("cannot write", output);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0)
            return fail("cannot read", input);
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0)
                return fail("cannot write", output);
            done += put;
        }
    }
    if (::close(out) != 0)
        return fail("cannot write", output);
    ::close(in);
    return 0;
}
