/*
 * Sets up the real main window for a conversion benchmark. prepareEnvironment must run before the
 * QApplication exists. setUp reads --jobs, --into and --list, then loads and fills the window.
 * Afterwards, endedDone judges the run by the boxes it showed and its failed files.
 */
#include "runbench.h"

#include "services/conversion/conversionrun.h"
#include "services/conversion/converterprocess.h"
#include "services/filelist/filelistmodel.h"
#include "ui/filelistview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdio>

void RunBench::prepareEnvironment()
{
    // Offscreen only when no platform is chosen, so a caller can still ask for a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmark is no installed program: no converter stands beside it.
    if (qEnvironmentVariableIsEmpty(ConverterProcess::ProgramVariable))
        qputenv(ConverterProcess::ProgramVariable, VITRELLO_BENCH_CONVERTER);
}

RunBench::RunBench()
    : form(dialogs)
{
}

bool RunBench::setUp(const char *usage, Window window)
{
    if (!readArguments(usage))
        return false;
    prepareWindow(window);
    return true;
}

bool RunBench::readArguments(const char *usage)
{
    const QStringList arguments = QCoreApplication::arguments();
    QString list;
    // Options are read in pairs, so an option without a value is ignored, and so are unknown
    // options; a non-numeric --jobs gives 0, which prepareWindow treats as no choice.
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
        std::fprintf(stderr, "usage: %s\n", usage);
        return false;
    }
    // Blank lines are dropped, so a trailing newline adds no empty entry.
    files = QString::fromUtf8(listFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return true;
}

void RunBench::prepareWindow(Window window)
{
    form.Form_Load();
    if (window == Window::Shown)
        form.show();
    form.findChild<QRadioButton *>(QStringLiteral("Option1"))->click();
    form.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(into);
    auto *colours = form.findChild<QComboBox *>(QStringLiteral("Combo1"));
    colours->setCurrentIndex(colours->findText(QStringLiteral("White")));
    // Before the list is filled: the window starts as many converters as the run will use.
    if (jobs > 0)
        form.conversionRun()->setParallelJobs(jobs);
    form.listView()->fileModel()->append(files);
    // Forgets the calls made while loading and filling, so endedDone sees only those of the run.
    dialogs.calls.clear();
}

bool RunBench::endedDone() const
{
    const QStringList messages = dialogs.messages();
    // Needs exactly one box starting with "Done." and no failed file; an error box or a second
    // message fails the run.
    const bool done = messages.size() == 1 && messages.first().startsWith(QLatin1String("Done."))
                      && form.conversionRun()->result().failed.isEmpty();
    if (!done)
        std::fprintf(stderr, "%s\n", qPrintable(messages.join(QLatin1Char('\n')).left(2000)));
    return done;
}
