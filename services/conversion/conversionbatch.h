#pragma once

#include "protocol/recipe.h"
#include "services/conversion/resultorigin.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class ConverterPool;
class ConverterProcess;
class HeldFolder;
class JobFolder;
struct Request;

// Converts a numbered sequence of files on a few converter programs that stay up for the whole
// batch, each converting one file at a time. Files start in order; a file whose output is the
// input or output of a file still being converted waits until that one has ended, so the results
// are those of one file after the other. A failed file is recorded and the batch goes on with the
// next; a converter that stops in the middle of a file fails that file alone, and a new one takes
// its place.
// The batch opens every input and a temporary file beside its output itself and hands the
// converter the open files: no folder or file name of the user's ever reaches the converter.
// Only a conversion that succeeded puts the temporary file in the output's place, so an older
// output survives a failure and no half written file is ever left behind (see JobFolder). The
// caller hands over the output's folder open (see HeldFolder), and every write of a file goes
// through it: a name on the way to it that changes meanwhile cannot send the result elsewhere.
// A folder that is no longer at its path by the time a file starts or ends fails that file.
// Every result carries the record of where it came from (see ResultOrigin). Asked to skip
// existing results, the batch leaves alone a file whose result is there already with the record
// of this very file, as it is now, and this recipe: a result only ever appears whole, so one
// that is there is complete, and a batch that was killed can be run again for the files it did
// not get to. A result it cannot know so (made by anything else, or on a file system that keeps
// no record) is made again.
class ConversionBatch : public QObject
{
    Q_OBJECT

public:
    // One file as the caller has prepared it when its turn comes.
    struct Entry
    {
        QString input;   // the path as listed
        QString output;  // where the result goes; empty when there is no safe output
        std::shared_ptr<const HeldFolder> folder; // the folder of output, held open
        QString refusal; // why there is no safe output
        Recipe recipe;   // what becomes transparent and how
        bool savedAsPng = false; // the output is PNG because the input's format holds no transparency
    };
    struct Converted
    {
        int position = 0;
        QString input;
        QString output;
        bool savedAsPng = false;
    };
    struct Failure
    {
        int position = 0;
        QString input;
        QString reason;
    };
    // Prepares the file at a position (1 to count) when its turn comes.
    using Prepare = std::function<Entry(int position)>;
    // Why the file at position gets no result: the file at earlier has made its output already.
    using SameResult = std::function<QString(int earlier, int position, const QString &output)>;

    // converter is the converter program; environment, the environment it runs in.
    ConversionBatch(QString converter, QProcessEnvironment environment, QObject *parent = nullptr);
    ~ConversionBatch() override;

    // How many converters may work at once (at least 1).
    void setParallelJobs(int jobs);
    void setPassInterval(int milliseconds) { m_passInterval = milliseconds; }
    // Converters started ahead that the batch takes before it starts any of its own.
    void setPool(ConverterPool *pool) { m_pool = pool; }
    // Words the failure of a file whose output an earlier file of the batch has made.
    void setSameResult(SameResult sameResult) { m_sameResult = std::move(sameResult); }
    // Files whose result is already there, made from the file as it is now with its recipe, are
    // skipped (false unless set).
    void setSkipExisting(bool skip) { m_skipExisting = skip; }

    // Converts the files at the positions 1 to count; finished() follows when all have ended.
    void start(int count, Prepare prepare);
    // Starts no further file and stops the conversions under way (their temporary files go,
    // so older outputs stay as they were); finished() follows. Those files count as neither
    // converted nor failed.
    void stop();
    // Ends every converter at once and removes the temporary files; no signal follows.
    void abandon();

    // The number of passes of the oldest conversion still running; -1 when none runs.
    int oldestPasses() const;
    // The temporary files of the conversions now running, where they can be reached now.
    QStringList temporaryFiles() const;

    // What the batch did, in list order; each is handed over once, so that a batch of a
    // great many files holds its records in one place only.
    QList<Converted> takeConvertedFiles();
    QList<Failure> takeFailedFiles();
    QList<Converted> takeSkippedFiles();

signals:
    // A converter has been handed the file at this position.
    void started(int position, const QString &input);
    // A pass of the oldest conversion still running (see ConverterProcess).
    void progress(int passes);
    // The file at this position is done, converted or not.
    void fileFinished(int position, bool converted);
    // What became of one file, as it happens (fileFinished() follows).
    void fileConverted(const ConversionBatch::Converted &file);
    void fileFailed(const ConversionBatch::Failure &file);
    void fileSkipped(const ConversionBatch::Converted &file);
    void finished();

private:
    struct Job
    {
        int position = 0;
        Entry entry;
        QString inputKey;
        QString outputKey;
        std::shared_ptr<JobFolder> folder; // the output's folder and the temporary output
        std::optional<ResultOrigin> origin; // the file as the converter was handed it, and the recipe
        ConverterProcess *converter = nullptr;
    };

    void startMore();
    bool blockedByRunning(const Job &job) const;
    void launch(Job job);
    ConverterProcess *idleConverter();
    void onReplied(ConverterProcess *converter, bool done, const QString &reason);
    void fail(const Job &job, const QString &reason);
    static QString inputProblem(const QString &input);
    static Request requestFor(const Entry &entry);
    static ResultOrigin originOf(const Entry &entry, const struct stat &info);
    static bool resultIsFromHere(const Entry &entry);
    static std::pair<quint64, quint64> placeDigest(const QString &place);
    void skip(const Job &job);
    static QString folderProblem(const Job &job);
    void finishIfDone();
    void endConverters();

    QString m_converter;
    QProcessEnvironment m_environment;
    ConverterPool *m_pool = nullptr;
    Prepare m_prepare;
    SameResult m_sameResult;
    int m_jobs = 1;
    int m_passInterval = 100;
    int m_count = 0;
    int m_next = 1;
    bool m_active = false;
    bool m_stopped = false;
    bool m_skipExisting = false;
    bool m_inStartMore = false;
    bool m_startAgain = false;
    std::optional<Job> m_waiting;
    std::list<Job> m_running; // oldest first
    std::list<ConverterProcess *> m_converters; // children of the batch, idle or at work
    QSet<QString> m_clearedFolders; // output folders rid of what killed runs left there
    QList<Converted> m_converted;
    QList<Failure> m_failed;
    QList<Converted> m_skipped;
    // The outputs made so far, by the digest of their place (see placeDigest()), with the
    // position of the file each one is made from.
    QHash<std::pair<quint64, quint64>, int> m_made;
};
