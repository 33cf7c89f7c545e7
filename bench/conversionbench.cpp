// Runs "Start Converting" of the real main window, offscreen, on the files named in a list,
// into one output folder, and prints how long the run took.
//   conversionbench --jobs K --into FOLDER --list FILE
// FILE holds one path per line. The colour is White. Exit status 0 when the run ended with
// "Done." alone.

#include "runbench.h"
#include "services/conversion/conversionrun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>

int main(int argc, char *argv[])
{
    RunBench::preferOffscreen();
    QApplication app(argc, argv);
    RunBench bench;
    if (!bench.setUp("conversionbench --jobs K --into FOLDER --list FILE", RunBench::Window::Hidden))
        return 2;
    ConversionRun *run = bench.form.conversionRun();

    QElapsedTimer timer;
    int status = 1;
    // The run ends with its "Done." box closed.
    const auto report = [&] {
        std::printf("run seconds: %.3f\n", timer.nsecsElapsed() / 1e9);
        std::printf("converters at once: %d\n", run->parallelJobs());
        status = bench.endedDone() ? 0 : 1;
    };
    QObject::connect(run, &ConversionRun::finished, &app, [&] {
        report();
        app.quit();
    });
    timer.start();
    bench.form.findChild<QPushButton *>(QStringLiteral("PushButton8"))->click();
    if (run->isRunning())
        app.exec();
    else
        report();
    return status;
}
