#pragma once

// How a converter program is started, shared by the program's small starter (which starts one
// before anything else loads) and the program itself. Plain C++ and the system's calls only: the
// starter loads no other library.
//
// A converter gets its end of a socket pair at ConverterProtocol::SocketDescriptor, /dev/null as
// standard input and output, a pipe to the program as standard error, and a process group of
// its own: a stop meant for Vitrello (Ctrl+C at a terminal, a job runner ending its job's group)
// reaches Vitrello alone, which ends its run in order, instead of killing converters mid-file.
//
// It gets nothing else of the program's: of the environment only the converter's own variables
// (ThreadLimitVariable and ConverterProtocol::TimePerFileVariable), so no name, path or setting
// of the user's reaches it. And it is bounded by limits of its own: ConverterAddressSpace of
// address space, ConverterFiles open files, and no core file (a crashed converter leaves no copy
// of a user's picture behind).
#include <string>

namespace ConverterLaunch {

// The environment variable that names another converter program than the one installed beside
// Vitrello (for developers and tests).
constexpr char ProgramVariable[] = "VITRELLO_CONVERTER";
// The converter program's file name beside Vitrello.
constexpr char ProgramName[] = "vitrello-convert";

// The environment variable in which the starter hands the converter it started to the program
// it then runs: "pid,socket,errors", the converter's process number and the program's ends of
// its socket and of its standard error's pipe, both left open across the program's start.
constexpr char HandOverVariable[] = "VITRELLO_STARTED_CONVERTER";
// The environment variable that sets how many converters run at once (a whole number of at
// least 1); without it, one per processor core.
constexpr char JobsVariable[] = "VITRELLO_JOBS";
// The command line's option that asks for a conversion without the window (--convert). Only a
// start with it is worth a converter before the command line has read its options.
constexpr char ConvertOption[] = "convert";
// ImageMagick's own limit of its worker threads.
constexpr char ThreadLimitVariable[] = "MAGICK_THREAD_LIMIT";

// A converter's address space: room for the largest input file it reads (1 GiB), the 512 MiB
// ImageMagick may keep pixels in, the encoders' buffers beside them, its libraries and a
// thread's stack for each processor core (measured: see README, "What Vitrello refuses, and
// why"). A decoder that asks for more gets no memory, instead of the machine's.
constexpr unsigned long long ConverterAddressSpace = 4ULL << 30;
// Its standard files, the socket, a request's two files and the in-memory result, with room to
// spare for the extra files a bad request may bring (which it closes).
constexpr unsigned long long ConverterFiles = 32;

struct Started
{
    int pid = -1;     // -1 when the converter could not be started
    int socket = -1;  // the program's end of the socket, close-on-exec
    int errors = -1;  // the read end of the converter's standard error, close-on-exec
    int problem = 0;  // why it could not be started (an errno value)
};

// The folder of this program's own file (a link to it, such as bin/vitrello, followed); empty
// when the system does not tell.
std::string ownFolder();
// The converter program Vitrello uses: the one ProgramVariable names, else the one in folder.
std::string program(const std::string &folder);

// Starts program with the converter's own variables of the environment given ("NAME=value"
// entries, ending with a null) and its limits, and returns once the converter runs, or with the
// reason it could not be started (then nothing is left open or running).
Started start(const char *program, const char *const environment[]);

// How many converters run at once: the whole number in jobs (the value of JobsVariable, may be
// null) when it is one of at least 1, else one per processor core this process may use.
int parallelJobs(const char *jobs);

// Whether converters get ThreadLimitVariable=1 added to their environment: several converters
// at once already keep every core busy, and their own worker threads would only compete with
// each other. A limit the user has set is left as it is.
bool limitsThreads(int jobs, bool limitSet);

} // namespace ConverterLaunch
