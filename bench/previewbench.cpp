// Opens the preview of one large picture (given on the command line) from the real main window,
// offscreen, and prints what it measured:
//   - the longest time the main window went without handling its events (a 1 ms timer keeps
//     events waiting all the time, so a click waits at most this long) while the preview
//     renders, and while two changes of the tolerance, the second before the first is done,
//     render again;
//   - the time until the preview shows the picture;
//   - the program's memory (resident set) before, with the preview shown, after closing it,
//     and after clearing the list with the preview open again.
#include "converterwatch.h"
#include "runbench.h"

#include "services/filelist/filelistmodel.h"
#include "ui/filelistview.h"
#include "ui/previewwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QSpinBox>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace {

// Every handled event of the ticker is a moment the window answered.
class StallWatch
{
public:
    StallWatch()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_ticker.start();
    }
    // The longest stall since start(), in milliseconds, the time up to now included.
    double stop()
    {
        m_ticker.stop();
        return qMax(m_longest, m_clock.nsecsElapsed() - m_last) / 1e6;
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs the event loop until the preview shows a picture or why it has none; false after
// two minutes.
bool waitForPreview(PreviewWindow *preview)
{
    QEventLoop loop;
    QObject::connect(preview, &PreviewWindow::updated, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

// Runs what is waiting, the pictures let go of on other threads included.
void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace

int main(int argc, char *argv[])
{
    RunBench::prepareEnvironment();
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: previewbench PICTURE\n");
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[1]);
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    form.show();
    form.listView()->fileModel()->append({picture});
    auto *preview = form.findChild<PreviewWindow *>(QStringLiteral("previewWindow"));
    auto *tolerance = form.findChild<QSpinBox *>(QStringLiteral("Spin1"));
    auto *count = preview->findChild<QLabel *>(QStringLiteral("transparentCount"));
    auto *message = preview->findChild<QLabel *>(QStringLiteral("previewMessage"));
    settle();
    const double before = ConverterWatch::residentMegabytes();

    StallWatch watch;
    QElapsedTimer took;
    watch.start();
    took.start();
    emit form.listView()->previewRequested(picture);
    const bool shown = waitForPreview(preview) && !count->text().isEmpty();
    const double renderMs = took.nsecsElapsed() / 1e6;
    const double openStall = watch.stop();
    if (!shown) {
        std::fprintf(stderr, "the preview shows no picture: %s\n", qPrintable(message->text()));
        return 1;
    }

    // The second change comes while the first still renders, which is then dropped.
    watch.start();
    took.restart();
    tolerance->setValue(10);
    QTimer::singleShot(300, tolerance, [tolerance] { tolerance->setValue(20); });
    bool followed = waitForPreview(preview);
    while (followed && !message->text().isEmpty() && count->text().isEmpty())
        followed = waitForPreview(preview);
    const double changeMs = took.nsecsElapsed() / 1e6;
    const double changeStall = watch.stop();
    settle();
    const double withPreview = ConverterWatch::residentMegabytes();

    preview->close();
    settle();
    const double afterClose = ConverterWatch::residentMegabytes();

    emit form.listView()->previewRequested(picture);
    waitForPreview(preview);
    settle();
    const double reopened = ConverterWatch::residentMegabytes();
    form.listView()->ClearFileList();
    settle();
    const double afterClear = ConverterWatch::residentMegabytes();

    std::printf("preview shown after: %.0f ms\n", renderMs);
    std::printf("longest stall while it renders: %.1f ms  (target: at most 100)\n", openStall);
    std::printf("shown again after two changes of the tolerance: %.0f ms\n", changeMs);
    std::printf("longest stall while the changes render: %.1f ms  (target: at most 100)\n", changeStall);
    std::printf("memory before the preview: %.0f MB\n", before);
    std::printf("memory with the preview shown: %.0f MB\n", withPreview);
    std::printf("memory after closing the preview: %.0f MB\n", afterClose);
    std::printf("memory with the preview open again: %.0f MB\n", reopened);
    std::printf("memory after clearing the list: %.0f MB\n", afterClear);
    std::printf("preview is %s after clearing the list\n", preview->isVisible() ? "open" : "closed");
    return 0;
}
