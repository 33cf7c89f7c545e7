// Runs "Start Converting" of the real main window, offscreen, on the files named in a list,
// into one output folder, and prints how long the run took.
//   conversionbench --jobs K --into FOLDER --list FILE
// FILE holds one path per line. The colour is White. Exit status 0 when the run ended with
// "Done." alone.

#include "benchdialogs.h"
#include "ui/form1.h"
#include "services/conversion/conversionrun.h"
#include "ui/filelistview.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    int jobs = 0;
    QString into;
    QString list;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--jobs"))
            jobs = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--into"))
            into = arguments.at(i + 1);
        else if (arguments.at(i) == QLatin1String("--list"))
            list = arguments.at(i + 1);
    }
    QFile listFile(list);
    if (into.isEmpty() || !listFile.open(QIODevice::ReadOnly)) {
        std::fputs("usage: conversionbench --jobs K --into FOLDER --list FILE\n", stderr);
        return 2;
    }
    const QStringList files = QString::fromUtf8(listFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    BenchDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    form.findChild<QRadioButton *>(QStringLiteral("Option1"))->click();
    form.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(into);
    auto *colours = form.findChild<QComboBox *>(QStringLiteral("Combo1"));
    colours->setCurrentIndex(colours->findText(QStringLiteral("White")));
    for (const QString &file : files)
        form.listView()->AddFileToList(file);
    ConversionRun *run = form.conversionRun();
    run->setParallelJobs(jobs);
    dialogs.messages.clear();

    QElapsedTimer timer;
    int status = 1;
    // The run ends with its "Done." box closed.
    const auto report = [&] {
        std::printf("run seconds: %.3f\n", timer.nsecsElapsed() / 1e9);
        std::printf("converters at once: %d\n", run->parallelJobs());
        const bool done = dialogs.messages == QStringList{QStringLiteral("Done.")};
        if (!done)
            std::fprintf(stderr, "%s\n", qPrintable(dialogs.messages.join(QLatin1Char('\n'))));
        status = done ? 0 : 1;
    };
    QObject::connect(run, &ConversionRun::finished, &app, [&] {
        report();
        app.quit();
    });
    timer.start();
    form.findChild<QPushButton *>(QStringLiteral("PushButton8"))->click();
    if (run->isRunning())
        app.exec();
    else
        report();
    return status;
}
