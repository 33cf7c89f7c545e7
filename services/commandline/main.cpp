#include "protocol/converterlaunch.h"
#include "services/commandline/consolemain.h"
#include "services/commandline/startoptions.h"
#include "services/conversion/startedconverter.h"

#include <QCoreApplication>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <unistd.h>

namespace {

// The window's program, installed beside this one.
constexpr char kWindowProgram[] = "vitrello-window";

// The window is a program of its own, so that converting from the command line, the help and
// the version load none of the window's libraries: their loading would be most of the time a
// small conversion takes. The window's program takes over this process with the same command
// line; it returns only when it could not be started, with the exit code of a failed start.
int startWindow(char *argv[])
{
    const std::string program = ConverterLaunch::ownFolder() + '/' + kWindowProgram;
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
    // First of all, so that no program this one starts sees the converter that was started
    // for it; a run takes it, every other mode ends it.
    StartedConverter started = StartedConverter::takeHandedOver();
    // Read before any application object exists: converting, the help and the version need no
    // display.
    const StartOptions options(StartOptions::fromMain(argc, argv));
    if (options.mode() != StartOptions::Mode::Window)
        return ConsoleMain::exec(argc, argv, options, std::move(started));
    started.end(); // the window's program takes over this process
    return startWindow(argv);
}
