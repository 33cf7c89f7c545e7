// Runs "Start Converting" of the real main window, shown offscreen (so the run pays for drawing
// its progress as it does on a screen), on the files named in a list, into one output folder,
// and prints what it measured as "key value" lines:
//   run_s               time from the click to the end of the run (its "Done." box closed)
//   converters_at_once  how many converters the run used at once
// and the memory of the window's process and of its converters (see ConverterWatch).
//   conversionbench --jobs K --into FOLDER --list FILE
// FILE holds one path per line. The colour is White. Exit status 0 when the run ended with
// "Done." and no file failed.

#include "converterwatch.h"
#include "runbench.h"
#include "services/conversion/conversionrun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    RunBench::prepareEnvironment();
    QApplication app(argc, argv);
    RunBench bench;
    if (!bench.setUp("conversionbench --jobs K --into FOLDER --list FILE", RunBench::Window::Shown))
        return 2;
    ConversionRun *run = bench.form.conversionRun();

    ConverterWatch watch;
    QElapsedTimer timer;
    int status = 1;
    const auto report = [&] {
        const double seconds = timer.nsecsElapsed() / 1e9;
        watch.stop();
        std::printf("run_s %.3f\n", seconds);
        std::printf("converters_at_once %d\n", run->parallelJobs());
        watch.print(stdout);
        status = bench.endedDone() ? 0 : 1;
    };
    QObject::connect(run, &ConversionRun::finished, &app, [&] {
        report();
        app.quit();
    });
    // The click comes once the window has been shown and drawn, a moment after the list was
    // filled, as a user's click would: by then the window has started the run's converters.
    QTimer::singleShot(500, &app, [&] {
        bench.form.repaint();
        watch.start();
        timer.start();
        bench.form.findChild<QPushButton *>(QStringLiteral("PushButton8"))->click();
        if (!run->isRunning()) {
            report();
            app.quit();
        }
    });
    app.exec();
    return status;
}
