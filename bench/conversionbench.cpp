// Runs "Start Converting" of the real main window, offscreen, on the files named in a list,
// into one output folder, and prints how long the run took.
//   conversionbench --jobs K --into FOLDER --list FILE
// FILE holds one path per line. The colour is White. Exit status 0 when the run ended with
// "Done." alone.

#include "core/dialogs.h"
#include "ui/form1.h"
#include "services/conversion/conversionrun.h"
#include "ui/filelistview.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QUrl>
#include <cstdio>

namespace {

// Answers every box at once and keeps what the boxes said.
class BenchDialogs : public Dialogs
{
public:
    void showMessage(const QString &, const QString &text, Icon) override { messages.append(text); }
    bool askYesNo(const QString &, const QString &) override { return false; }
    QString getText(const QString &, const QString &, const QString &) override { return QString(); }
    QStringList getOpenFileNames(const QString &, const QString &) override { return {}; }
    QString getExistingDirectory(const QString &, const QString &) override { return QString(); }
    bool openUrl(const QUrl &) override { return true; }

    QStringList messages;
};

} // namespace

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
    form.option1()->click();
    form.text1()->setText(into);
    form.combo1()->setCurrentIndex(form.combo1()->findText(QStringLiteral("White")));
    for (const QString &file : files)
        form.listView()->AddFileToList(file);
    form.conversionRun()->setParallelJobs(jobs);
    dialogs.messages.clear();

    QElapsedTimer timer;
    timer.start();
    form.PushButton8_Click();
    const double seconds = timer.nsecsElapsed() / 1e9;

    std::printf("run seconds: %.3f\n", seconds);
    std::printf("converters at once: %d\n", form.conversionRun()->parallelJobs());
    const bool done = dialogs.messages == QStringList{QStringLiteral("Done.")};
    if (!done)
        std::fprintf(stderr, "%s\n", qPrintable(dialogs.messages.join(QLatin1Char('\n'))));
    return done ? 0 : 1;
}
