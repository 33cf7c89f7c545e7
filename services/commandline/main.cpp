#include "services/commandline/consolemain.h"
#include "services/commandline/startoptions.h"

#include <QCoreApplication>
#include <QString>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// The window's program, installed beside this one.
constexpr char kWindowProgram[] = "vitrello-window";

// The folder of this program's own file (a link to it, such as bin/vitrello, followed);
// empty when the system does not tell.
std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    const std::string file(path, std::size_t(length));
    return file.substr(0, file.rfind('/'));
}

// The window is a program of its own, so that converting from the command line, the help and
// the version load none of the window's libraries: their loading would be most of the time a
// small conversion takes. The window's program takes over this process with the same command
// line; it returns only when it could not be started, with the exit code of a failed start.
int startWindow(char *argv[])
{
    const std::string program = ownFolder() + '/' + kWindowProgram;
    ::execv(program.c_str(), argv);
    const int error = errno;
    const QString text = QCoreApplication::translate("main", "vitrello: the window's program %1 cannot be started: %2\n"
                                                             "Install Vitrello again.\n")
                             .arg(QString::fromLocal8Bit(program.c_str()), QString::fromLocal8Bit(std::strerror(error)));
    std::fputs(text.toLocal8Bit().constData(), stderr);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before any application object exists: converting, the help and the version need no
    // display.
    const StartOptions options(StartOptions::fromMain(argc, argv));
    if (options.mode() != StartOptions::Mode::Window)
        return ConsoleMain::exec(argc, argv, options);
    return startWindow(argv);
}
