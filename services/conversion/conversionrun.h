#pragma once

#include "core/stepguard.h"
#include "protocol/converterlaunch.h"
#include "services/conversion/conversionbatch.h"
#include "services/conversion/runinputs.h"
#include "services/filelist/filelistmodel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <memory>
#include <utility>

class BusyState;
class ConverterPool;
class Dialogs;
class HeldFolder;
class RunProgress;
struct Destination;
class StartedConverter;
class UserChoices;

// "Start Converting": converts every listed file, in list order, into a copy in which the
// chosen colour is transparent, on Vitrello's converter program (ImageMagick's library in a
// process of its own), one converter per processor core. The run goes on while the program handles its
// events; the run flag ignores a second start until whoever shows the run's result has done so.
// The run tells what happened as plain facts (ended()); the window and the command line each
// put them in their own words.
class ConversionRun : public QObject
{
    Q_OBJECT

public:
    // The environment variable that sets how many converters run at once (a whole number of
    // at least 1); without it, one per processor core.
    static constexpr const char *JobsVariable = ConverterLaunch::JobsVariable;

    // What a run did, in list order.
    struct Result
    {
        QList<ConversionBatch::Converted> converted;
        QList<ConversionBatch::Failure> failed;
        // Left alone because their results were there already (see setSkipExisting()).
        QList<ConversionBatch::Converted> skipped;
        // The failed files as they were listed (with the folder each came through), for
        // another try.
        QList<FileListModel::Entry> failedEntries;
        // Where the converted files went: the output folders, and an empty text for results
        // saved beside their originals; each once, in the order of first use.
        QStringList destinations;
        int total = 0; // the files of the run
        bool stopped = false; // the user stopped the run before its end
        int savedAsPng() const;
        // Neither converted, failed nor skipped: not reached, or at work when the run was stopped.
        int leftAlone() const { return total - int(converted.size()) - int(failed.size()) - int(skipped.size()); }
    };

    // The run converts the list as it is when the run starts (later drags, removals and
    // additions do not change what it converts), reads the user's choices at each file's turn,
    // holds the busy state while it converts, and shows how far it has come in progress.
    ConversionRun(const FileListModel &files, const UserChoices &choices, BusyState &busy, RunProgress &progress,
                  Dialogs &dialogs, QObject *parent = nullptr);
    ~ConversionRun() override;

    // Checks what the run needs and starts converting; returns at once. When the converters
    // have been started, isRunning() is true and finished() follows the end of the run.
    void start();
    // The user stops the run: the converters at work are stopped (their unfinished results
    // go, older results stay), no further file is started, and ended() tells what was done
    // so far. Nothing happens unless converters are at work.
    void stop();
    // The window is closing: stop every converter and remove what the run made; no result
    // is told.
    void abandon();
    // Starts the converters of the next run ahead while the list holds files, so that the run
    // need not wait for them; with an empty list, ends them. Nothing happens during a run.
    void prepareConverters();
    // The same for a run of at least this many files that the list does not hold yet: the
    // command line starts its converters before it walks its folders.
    void prepareConvertersFor(int files);
    // Takes a converter the program's starter started as the first to be used, when it is the
    // one a run started now would start (its program, and the number of converters that its
    // environment was chosen for); ends it otherwise. Nothing happens during a run.
    void adoptConverter(StartedConverter &&started);
    bool isRunning() const { return m_running; }
    // Converters are at work for the run (from the start of converting to ended()).
    bool isConverting() const { return m_converting; }

    // How many converters run at once; 0 (the default) means one per processor core, or the
    // number in VITRELLO_JOBS.
    void setParallelJobs(int jobs) { m_jobs = jobs; }
    int parallelJobs() const;
    // A file whose result is there already, made from the file as it is now with the same
    // choices (see ResultOrigin), is skipped, not converted again (off unless set): a run that
    // was killed, run again, converts only what is missing.
    void setSkipExisting(bool skip) { m_skipExisting = skip; }
    // The length of one waiting pass in milliseconds (100 unless changed, for tests).
    void setPassInterval(int milliseconds) { m_passInterval = milliseconds; }

    // The temporary outputs of the converters running now.
    QStringList temporaryFiles() const;
    // What the last run that ended did.
    const Result &result() const { return m_result; }
    QList<ConversionBatch::Converted> convertedFiles() const { return m_result.converted; }
    QList<ConversionBatch::Failure> failedFiles() const { return m_result.failed; }

signals:
    // A converter has been started for the list entry at this position.
    void fileStarted(int position, const QString &input);
    // The progress has been updated for a pass of the oldest conversion still running.
    void waitingShown(int passes);
    // What became of one file, as it happens.
    void fileConverted(const ConversionBatch::Converted &file);
    void fileFailed(const ConversionBatch::Failure &file);
    void fileSkipped(const ConversionBatch::Converted &file);
    // Converting begins (true) or is over (false).
    void convertingChanged(bool converting);
    // The converters are done, or were stopped: what the run did. The run flag stays set
    // while this is handled, so a box shown for it keeps a second start away.
    void ended(const ConversionRun::Result &result);
    // The run has ended: its result has been handled, or the run was abandoned.
    void finished();

private:
    bool startConverting();
    QProcessEnvironment converterEnvironment(int jobs) const;
    ConversionBatch::Entry prepare(int position);
    void chooseOutput(int position, const FileListModel::Entry &listed, ConversionBatch::Entry &entry);
    std::shared_ptr<const HeldFolder> outputFolder(const Destination &destination, QString &refusal);
    static std::shared_ptr<const HeldFolder> besideFolder(const QString &input, QString &refusal);
    bool intoOutputFolder() const;
    QString sameResult(int earlierPosition, int position, const QString &output) const;
    QString destinationOf(int position) const;
    void onPass(int passes);
    void onFileFinished();
    void onBatchFinished();
    void collectResults();
    void releaseBusy();
    void resetWindow();
    void setConverting(bool converting);
    void end();

    const FileListModel &m_files;
    const UserChoices &m_choices;
    BusyState &m_busy;
    RunProgress &m_progress;
    Dialogs &m_dialogs;
    StepGuard m_guard;
    bool m_running = false;
    bool m_holdsBusy = false;
    bool m_converting = false;
    bool m_stopped = false;
    bool m_skipExisting = false;
    int m_jobs = 0;
    int m_passInterval = 100;
    std::unique_ptr<ConverterPool> m_pool;
    std::unique_ptr<ConversionBatch> m_batch;
    // What the waiting note builds on: the progress text and whole value when the latest file
    // started, and the number of list entries then.
    QString m_baseText;
    int m_startValue = 0;
    int m_fileCount = 1;
    // The list as it was when the run started.
    QList<FileListModel::Entry> m_entries;
    // The listed files of the run: no result may replace any of them.
    RunInputs m_inputs;
    // Where each file's result was to go when its turn came, by position (see Result).
    // Kept as the positions where it changed, with the destination from there on: it changes
    // only when the user changes a choice during the run, so however many files the run has,
    // this stays small.
    QList<std::pair<int, QString>> m_destinations;
    // The output folders the run has put results in, held open by the text they were chosen by.
    QHash<QString, std::shared_ptr<const HeldFolder>> m_outputFolders;
    Result m_result;
};
