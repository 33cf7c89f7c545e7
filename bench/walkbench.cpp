// Times "Add All File(s) In Folder" with the answer "*" on a folder given on the command line,
// in the real main window, and prints what it measured:
//   add_ms        time of the whole command, from the click to the last item
//   longest_gap_ms the longest time the window went without handling its events meanwhile
//                 (a 1 ms timer keeps events waiting all the time)
//   items         entries in the list afterwards
//   peak_rss_mb   the program's peak memory with all those entries shown
// and the time of the list operations on the filled list: scrolling to the end, removing an
// entry, dragging one over another and clearing.
#include "services/filelist/filelistmodel.h"
#include "support/scripteddialogs.h"
#include "ui/form1.h"
#include "ui/filelistview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double milliseconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &at)
{
    QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: walkbench FOLDER\n");
        return 2;
    }
    // Answers the two questions of the command; everything else is declined.
    ScriptedDialogs dialogs;
    dialogs.textAnswers << QStringLiteral("*");
    dialogs.folderAnswers << QString::fromLocal8Bit(argv[1]);
    dialogs.onMessage = [](const ScriptedDialogs::Call &box) {
        std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
    };
    Form1 form(dialogs);
    form.Form_Load();
    form.show();
    FileListView *list = form.listView();
    const double baseline = peakMegabytes();

    // Every handled event of the ticker is a moment the window answered.
    QElapsedTimer clock;
    qint64 lastTick = -1;
    qint64 longestGap = 0;
    bool measuring = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (measuring && lastTick >= 0)
            longestGap = qMax(longestGap, now - lastTick);
        lastTick = now;
    });

    QTimer::singleShot(200, [&] {
        clock.start();
        ticker.start();
        QTimer::singleShot(20, [&] {
            QElapsedTimer add;
            measuring = true;
            add.start();
            form.findChild<QPushButton *>(QStringLiteral("PushButton3"))->click();
            const double addMs = milliseconds(add);
            // The gap up to the end of the command counts too.
            longestGap = qMax(longestGap, clock.nsecsElapsed() - lastTick);
            measuring = false;
            ticker.stop();
            QApplication::processEvents(); // lays out and paints the full list
            std::printf("add_ms %.1f\n", addMs);
            std::printf("longest_gap_ms %.1f\n", longestGap / 1e6);
            std::printf("items %d\n", list->fileModel()->count());
            std::printf("peak_rss_mb %.1f\n", peakMegabytes());
            std::printf("rss_before_add_mb %.1f\n", baseline);

            QElapsedTimer step;
            step.start();
            list->scrollToBottom();
            list->viewport()->repaint();
            std::printf("scroll_to_end_ms %.2f\n", milliseconds(step));

            QWidget *viewport = list->viewport();
            const int last = list->fileModel()->count() - 1;
            const QPoint lastRow = list->visualRect(list->model()->index(last, 0)).center();
            const QPoint aboveRow = list->visualRect(list->model()->index(last - 3, 0)).center();
            step.restart();
            sendMouse(viewport, QEvent::MouseButtonPress, lastRow);
            sendMouse(viewport, QEvent::MouseMove, aboveRow);
            sendMouse(viewport, QEvent::MouseButtonRelease, aboveRow);
            list->viewport()->repaint();
            std::printf("drag_exchange_ms %.2f\n", milliseconds(step));

            step.restart();
            list->RemoveSelectedFile();
            QApplication::processEvents();
            list->viewport()->repaint();
            std::printf("remove_one_ms %.2f\n", milliseconds(step));

            step.restart();
            list->ClearFileList();
            QApplication::processEvents();
            list->viewport()->repaint();
            std::printf("clear_ms %.2f\n", milliseconds(step));
            std::fflush(stdout);
            app.quit();
        });
    });
    return app.exec();
}
