#pragma once

#include "core/busystate.h"
#include "core/userchoices.h"
#include "services/commandline/consoledialogs.h"
#include "services/conversion/conversionrun.h"
#include "services/conversion/runprogress.h"
#include "services/conversion/startedconverter.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"

#include <QObject>
#include <QString>
#include <utility>

class StartOptions;

// "vitrello --convert": the conversion run of the window, on the files and folders of the
// command line, without a window. Folders are walked as a drop on the list walks them (and with
// --keep-folders their files keep their folders below the output folder), and every file below
// them is accounted for: what the walk cannot hand over to the run (a folder that cannot be
// read, a path too long for the system) fails with its reason before the run begins, a lock
// file the walk leaves out (a name beginning with "~") is reported skipped, and a name that is
// not UTF-8 text reaches the run, which fails it. A file given by its own path is converted
// whatever its name; a path that does not exist fails as "file not found". The choices come
// from the command line alone: the settings store is neither read nor written.
// More paths may come from a list (--files-from), read one at a time as the run lists them.
// A progress line goes to standard error when that is a terminal; at the end a summary goes
// to standard output: every failed file with its reason and every result saved as PNG. With
// --json, standard output gets instead a JSON line for every file as it is done and one for
// the run at its end (see JsonLines); a run stopped before its end writes no such last line.
class ConvertCommand : public QObject
{
    Q_OBJECT

public:
    // The exit codes.
    static constexpr int AllConverted = 0;
    static constexpr int SomeFailed = 1;
    static constexpr int UsageError = 2;

    explicit ConvertCommand(const StartOptions &options, QObject *parent = nullptr);

    // Makes a converter started ahead the run's first (before start()).
    void adoptConverter(StartedConverter &&started) { m_run.adoptConverter(std::move(started)); }
    // Converts; finished() follows, possibly before start() returns.
    void start();
    // Ends the conversion at once, as closing the window does: the converters are stopped and
    // their temporary files removed. finished() follows with the given exit code.
    void interrupt(int exitCode);

signals:
    void finished(int exitCode);

private:
    bool applyChoices();
    bool listPaths();
    void listPath(const QString &typed);
    void onMessage(const QString &title, const QString &text, Dialogs::Icon icon);
    void onRunFinished();
    void printResult();
    void showProgress();
    void clearProgress();
    void printSummary();
    void printJsonSummary();
    void end(int exitCode);

    const StartOptions &m_options;
    FileListModel m_files;
    UserChoices m_choices{UserChoices::Storage::NotStored};
    BusyState m_busy;
    RunProgress m_progress;
    ConsoleDialogs m_dialogs;
    FolderTreeAdder m_treeAdder{m_files};
    ConversionRun m_run;
    // The files and folders below the folders of the command line that the walk could not
    // hand over to the run (unreadable, too deep), in the order found.
    QList<ConversionBatch::Failure> m_walkFailures;
    // The lock files the walk left out of those folders.
    int m_walkSkipped = 0;
    // The last information box of the run: said only when the run ends without its summary.
    QString m_notice;
    bool m_progressShown = false;
    bool m_ended = false;
};
