// Runs "Start Converting" of the real main window, shown offscreen, on the files named in a
// list, into one output folder, and prints what it measured:
//   entries            list entries in the run
//   converted          files the run reported converted
//   run_s              time from the click to the closing "Done." box
//   longest_gap_ms     the longest time the window went without handling its events from the
//                      click to that box (a 1 ms timer keeps events waiting all the time)
//   longest_gap_at_s   when that stretch began, counted from the click
//   longest_gap_cpu_ms the processor time the window's thread spent in that stretch: near the
//                      stretch itself when the program was busy, far below it when the thread
//                      waited (for the disk, or for a processor the machine's other work held)
//   rss_before_run_mb  the window's peak memory with the list filled, before the click
//   rss_after_run_mb   the memory it still holds once the run has ended
// and the memory of the window's process and of its converters during the run (see
// ConverterWatch).
//   manyfilesbench --into FOLDER --list FILE [--jobs K]
// FILE holds one path per line; K converters run at once (default: as the program decides).
// The colour is White. Exit status 0 when the run ended with "Done." and no file failed.

#include "converterwatch.h"
#include "runbench.h"
#include "services/conversion/conversionrun.h"
#include "services/filelist/filelistmodel.h"
#include "ui/filelistview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include <sys/resource.h>
#include <time.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The processor time of the calling thread.
qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int main(int argc, char *argv[])
{
    RunBench::prepareEnvironment();
    QApplication app(argc, argv);
    RunBench bench;
    if (!bench.setUp("manyfilesbench --into FOLDER --list FILE [--jobs K]", RunBench::Window::Shown))
        return 2;
    Form1 &form = bench.form;
    ConversionRun *run = form.conversionRun();

    // Every handled event of the ticker is a moment the window answered.
    QElapsedTimer clock;
    qint64 clickAt = 0;
    qint64 boxAt = -1;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 longestGapStart = 0;
    qint64 lastTickCpu = 0;
    qint64 longestGapCpu = 0;
    bool measuring = false;
    const auto noteAnswer = [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNanoseconds();
        if (measuring && now - lastTick > longestGap) {
            longestGap = now - lastTick;
            longestGapStart = lastTick;
            longestGapCpu = cpu - lastTickCpu;
        }
        lastTick = now;
        lastTickCpu = cpu;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, noteAnswer);
    // The box ends the measured stretch: from there on the box answers the user.
    const auto boxOpened = [&] {
        if (!measuring)
            return;
        noteAnswer();
        boxAt = lastTick;
        measuring = false;
    };
    bench.dialogs.onMessage = [&](const ScriptedDialogs::Call &) { boxOpened(); };

    ConverterWatch watch;
    int status = 1;
    double before = 0;
    // Once the run has ended (its "Done." box closed), or at once when it did not start.
    const auto report = [&] {
        if (measuring) // the run ended without a box
            boxOpened();
        ticker.stop();
        watch.stop();

        std::printf("entries %d\n", form.listView()->fileModel()->count());
        std::printf("converted %lld\n", static_cast<long long>(run->convertedFiles().size()));
        std::printf("converters_at_once %d\n", run->parallelJobs());
        std::printf("run_s %.3f\n", (boxAt - clickAt) / 1e9);
        std::printf("longest_gap_ms %.1f\n", longestGap / 1e6);
        std::printf("longest_gap_at_s %.3f\n", (longestGapStart - clickAt) / 1e9);
        std::printf("longest_gap_cpu_ms %.1f\n", longestGapCpu / 1e6);
        std::printf("rss_before_run_mb %.1f\n", before);
        std::printf("rss_after_run_mb %.1f\n", ConverterWatch::residentMegabytes());
        watch.print(stdout);
        std::fflush(stdout);
        status = bench.endedDone() ? 0 : 1;
        app.quit();
    };
    QObject::connect(run, &ConversionRun::finished, &app, report);
    QTimer::singleShot(200, [&] {
        clock.start();
        ticker.start();
        QTimer::singleShot(20, [&] {
            before = peakMegabytes();
            clickAt = lastTick = clock.nsecsElapsed();
            lastTickCpu = threadCpuNanoseconds();
            measuring = true;
            watch.start();
            form.findChild<QPushButton *>(QStringLiteral("PushButton8"))->click();
            if (!run->isRunning())
                report();
        });
    });
    app.exec();
    return status;
}
