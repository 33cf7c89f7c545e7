#pragma once

#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class JobFolder;
class ProcessRunner;

// Converts a numbered sequence of files, one converter process per file, up to a number of
// them at once. Files start in order; a file whose output is the input or output of a file
// still being converted waits until that one has ended, so the results are those of one file
// after the other. A failed file is recorded and the batch goes on with the next.
// Every converter writes into a temporary file beside the output; only a conversion that
// succeeded renames it over the output, so an older output survives a failure and no half
// written file is ever left behind. The converter reads its input through a link of a plain
// name of our own, so no folder or file name of the user's ever reaches the converter's own
// reading of names (which looks for frame numbers, patterns and format prefixes in them).
class ConversionBatch : public QObject
{
    Q_OBJECT

public:
    // One file as the caller has prepared it when its turn comes.
    struct Entry
    {
        QString input;   // the path as listed
        QString output;  // where the result goes; empty when there is no safe output
        QString refusal; // why there is no safe output
        QString colour;  // the colour to make transparent, as the converter names it
    };
    struct Converted
    {
        int position = 0;
        QString input;
        QString output;
    };
    struct Failure
    {
        int position = 0;
        QString input;
        QString reason;
    };
    // Prepares the file at a position (1 to count) when its turn comes.
    using Prepare = std::function<Entry(int position)>;

    // privateFolder holds the run's own files; an input that cannot be linked beside its
    // output is linked there (empty: not at all).
    ConversionBatch(QString converter, QProcessEnvironment environment, QString privateFolder = QString(),
                    QObject *parent = nullptr);
    ~ConversionBatch() override;

    // How many converters may run at once (at least 1).
    void setParallelJobs(int jobs);
    void setPassInterval(int milliseconds) { m_passInterval = milliseconds; }

    // Converts the files at the positions 1 to count; finished() follows when all have ended.
    void start(int count, Prepare prepare);
    // Ends every converter at once and removes their temporary files; no signal follows.
    void abandon();

    // The number of passes of the oldest conversion still running; -1 when none runs.
    int oldestPasses() const;
    // The temporary files of the conversions now running.
    QStringList temporaryFiles() const;

    // In list order.
    QList<Converted> convertedFiles() const;
    QList<Failure> failedFiles() const;

signals:
    // A converter has been started for the file at this position.
    void started(int position, const QString &input);
    // A pass of the oldest conversion still running (see ProcessRunner).
    void progress(int passes);
    // The file at this position is done, converted or not.
    void fileFinished(int position, bool converted);
    void finished();

private:
    struct Job
    {
        int position = 0;
        Entry entry;
        QString inputKey;
        QString outputKey;
        std::shared_ptr<JobFolder> folder; // the output's folder, held while the job lasts
        QString temporary;
        QString temporaryStem;   // the temporary file's name without folder and extension
        QString temporarySuffix; // its extension, with the dot; empty when it has none
        QString inputLink;
        bool linkInFolder = false; // the link lies beside the temporary file
        QString inputArgument;  // the input and output as the converter was given them
        QString outputArgument;
        ProcessRunner *runner = nullptr; // a child of the batch
    };

    void startMore();
    bool blockedByRunning(const Job &job) const;
    void launch(Job job);
    void onEnded(ProcessRunner *runner);
    void fail(const Job &job, const QString &reason);
    static void removeFiles(const Job &job);
    static void removeInputLink(const Job &job);
    static int removeFrameFiles(const Job &job);
    static QString inputProblem(const QString &input);
    void finishIfDone();

    QString m_converter;
    QProcessEnvironment m_environment;
    QString m_privateFolder;
    unsigned m_fileMode; // the permissions of a new file
    Prepare m_prepare;
    int m_jobs = 1;
    int m_passInterval = 100;
    int m_count = 0;
    int m_next = 1;
    bool m_active = false;
    bool m_inStartMore = false;
    bool m_startAgain = false;
    std::optional<Job> m_waiting;
    std::list<Job> m_running; // oldest first
    QList<Converted> m_converted;
    QList<Failure> m_failed;
};
