#include "services/conversion/conversionbatch.h"

#include "services/conversion/bytenames.h"
#include "services/conversion/converterpool.h"
#include "services/conversion/converterprocess.h"
#include "services/conversion/heldfolder.h"
#include "services/conversion/jobfolder.h"
#include "services/conversion/outputpath.h"
#include "core/paths.h"
#include "protocol/request.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder of a path: "." for a bare name.
QString folderOf(const QString &path)
{
    const QString folder = GetFolderPart(path);
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

// An existing file as the file it finally is, links followed.
QString fileKey(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? PlaceOf(path) : canonical;
}

// The extension of a name when it is a plain word, else none. It tells the converter the format
// to write; the temporary file carries it too, so a look into the folder tells what it is.
QString plainExtension(const QString &path)
{
    const QString name = GetFileNamePart(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 1 || dot + 1 >= name.size())
        return QString();
    const QString extension = name.mid(dot + 1);
    for (const QChar c : extension)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return QString();
    return extension;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

ConversionBatch::ConversionBatch(QString converter, QProcessEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_converter(std::move(converter))
    , m_environment(std::move(environment))
{
}

ConversionBatch::~ConversionBatch()
{
    abandon();
}

void ConversionBatch::setParallelJobs(int jobs)
{
    m_jobs = qMax(1, jobs);
}

void ConversionBatch::start(int count, Prepare prepare)
{
    m_prepare = std::move(prepare);
    m_count = count;
    m_next = 1;
    m_active = true;
    m_stopped = false;
    m_converted.clear();
    m_failed.clear();
    m_skipped.clear();
    m_clearedFolders.clear();
    m_made.clear();
    startMore();
}

void ConversionBatch::stop()
{
    if (!m_active || m_stopped)
        return;
    m_stopped = true;
    m_next = m_count + 1;
    m_waiting.reset();
    endConverters();
    finishIfDone();
}

void ConversionBatch::abandon()
{
    if (!m_active)
        return;
    m_active = false;
    m_waiting.reset();
    endConverters();
}

// Every converter ends at once, whatever it works on; the jobs go, and with them their
// temporary outputs.
void ConversionBatch::endConverters()
{
    for (ConverterProcess *converter : m_converters) {
        converter->disconnect(this);
        converter->kill();
        converter->deleteLater();
    }
    m_converters.clear();
    m_running.clear();
}

int ConversionBatch::oldestPasses() const
{
    return m_running.empty() ? -1 : m_running.front().converter->passes();
}

QStringList ConversionBatch::temporaryFiles() const
{
    QStringList files;
    for (const Job &job : m_running)
        files.append(job.folder->outputPath());
    return files;
}

namespace {

template<typename Record>
QList<Record> inListOrder(QList<Record> &records)
{
    QList<Record> list = std::move(records);
    records = QList<Record>();
    std::stable_sort(list.begin(), list.end(), [](const Record &a, const Record &b) { return a.position < b.position; });
    return list;
}

} // namespace

QList<ConversionBatch::Converted> ConversionBatch::takeConvertedFiles()
{
    return inListOrder(m_converted);
}

QList<ConversionBatch::Failure> ConversionBatch::takeFailedFiles()
{
    return inListOrder(m_failed);
}

QList<ConversionBatch::Converted> ConversionBatch::takeSkippedFiles()
{
    return inListOrder(m_skipped);
}

// The place of an output as the batch keeps it to the end: 128 bits of its SHA-256, which, unlike
// the path, cost nothing per file beyond themselves; two places that differ do not share them.
std::pair<quint64, quint64> ConversionBatch::placeDigest(const QString &place)
{
    const QByteArray digest = QCryptographicHash::hash(place.toUtf8(), QCryptographicHash::Sha256);
    std::pair<quint64, quint64> bits;
    std::memcpy(&bits.first, digest.constData(), sizeof bits.first);
    std::memcpy(&bits.second, digest.constData() + sizeof bits.first, sizeof bits.second);
    return bits;
}

// Starts files in order while fewer than the allowed number run. Preparing a file may show a
// box, during which other conversions can end and call in here again: such a call only asks
// the running loop to look once more.
void ConversionBatch::startMore()
{
    if (m_inStartMore) {
        m_startAgain = true;
        return;
    }
    m_inStartMore = true;
    do {
        m_startAgain = false;
        while (m_active && int(m_running.size()) < m_jobs) {
            if (!m_waiting) {
                if (m_next > m_count)
                    break;
                Job job;
                job.position = m_next++;
                job.entry = m_prepare(job.position);
                // Stopped or abandoned while the file was prepared (a box was open): it is
                // not started.
                if (!m_active || m_stopped)
                    break;
                if (job.entry.output.isEmpty()) {
                    fail(job, job.entry.refusal);
                    continue;
                }
                const QString missing = inputProblem(job.entry.input);
                if (!missing.isEmpty()) {
                    fail(job, missing);
                    continue;
                }
                job.inputKey = fileKey(job.entry.input);
                job.outputKey = PlaceOf(job.entry.output);
                m_waiting = std::move(job);
            }
            if (blockedByRunning(*m_waiting))
                break;
            Job job = std::move(*m_waiting);
            m_waiting.reset();
            // A result never replaces another result of the batch. Only a file that has made its
            // output holds the place: one that failed or was missing leaves it to the next.
            const auto made = m_made.constFind(placeDigest(job.outputKey));
            if (made != m_made.cend()) {
                fail(job, m_sameResult ? m_sameResult(*made, job.position, job.entry.output)
                                       : tr("its result %1 was made from another file").arg(job.entry.output));
                continue;
            }
            if (m_skipExisting && resultIsFromHere(job.entry)) {
                skip(job);
                continue;
            }
            launch(std::move(job));
        }
    } while (m_startAgain && m_active);
    m_inStartMore = false;
    finishIfDone();
}

// Why an input cannot be converted before the converter has even seen it: it is gone, or it
// is no plain file (a folder, a pipe or a device, which the converter would wait on for ever).
QString ConversionBatch::inputProblem(const QString &input)
{
    // The system cannot be handed the bytes of such a name; another file could answer to it.
    if (ByteNames::holdsRawBytes(input))
        return tr("its name is not UTF-8 text, so it cannot be opened");
    struct stat info;
    if (input.isEmpty() || ::stat(QFile::encodeName(input).constData(), &info) != 0)
        return tr("file not found");
    if (!S_ISREG(info.st_mode))
        return tr("not a file");
    return QString();
}

// What the converter is asked for the entry: its recipe and the format its output's name calls for.
Request ConversionBatch::requestFor(const Entry &entry)
{
    Request request;
    request.recipe = entry.recipe;
    request.extension = plainExtension(entry.output).toLower().toStdString();
    return request;
}

// The record of the entry's result made from its input in the state info tells.
ResultOrigin ConversionBatch::originOf(const Entry &entry, const struct stat &info)
{
    return ResultOrigin(QFileInfo(entry.input).absoluteFilePath(), info, requestFor(entry));
}

// Whether the entry's result is there and known to be made from its input as it is now, with
// its recipe. A result without that record, or with another, may be anything. It is looked at
// in its held folder; a link at its name is no result.
bool ConversionBatch::resultIsFromHere(const Entry &entry)
{
    struct stat info;
    if (::stat(QFile::encodeName(entry.input).constData(), &info) != 0)
        return false;
    return originOf(entry, info).isCarriedBy(entry.folder->descriptor(),
                                             QFile::encodeName(GetFileNamePart(entry.output)));
}

// The file's result holds its place as a made one does: a later file of the batch with the
// same result fails as it would have when the result was made.
void ConversionBatch::skip(const Job &job)
{
    m_made.insert(placeDigest(job.outputKey), job.position);
    const Converted file{job.position, job.entry.input, job.entry.output, job.entry.savedAsPng};
    m_skipped.append(file);
    emit fileSkipped(file);
    emit fileFinished(job.position, false);
}

bool ConversionBatch::blockedByRunning(const Job &job) const
{
    for (const Job &other : m_running) {
        if (job.outputKey == other.outputKey || job.inputKey == other.outputKey || job.outputKey == other.inputKey)
            return true;
    }
    return false;
}

void ConversionBatch::launch(Job job)
{
    // The input is opened now and handed over open: whatever happens to its name afterwards,
    // the converter reads the file that was checked. Its permissions are the most the result
    // may have.
    QString problem;
    struct stat original;
    const int input = ConverterProcess::openInput(job.entry.input, problem, &original);
    if (input < 0) {
        fail(job, problem);
        return;
    }
    problem = folderProblem(job);
    if (!problem.isEmpty()) {
        ::close(input);
        fail(job, problem);
        return;
    }
    job.origin = originOf(job.entry, original);

    const QString folder = folderOf(job.entry.output);
    job.folder = std::make_shared<JobFolder>(job.entry.folder, job.entry.output);
    // What a run that was killed left in an output folder goes before the folder's first
    // result of this run.
    // Known by its text, which costs nothing per file: another spelling of the same folder only
    // looks once more, and what a conversion of this run holds is never taken for a leftover.
    if (!m_clearedFolders.contains(folder)) {
        m_clearedFolders.insert(folder);
        job.folder->removeLeftovers();
    }
    const QString extension = plainExtension(job.entry.output);
    if (!job.folder->createOutput(extension.isEmpty() ? QString() : QLatin1Char('.') + extension, original.st_mode)) {
        ::close(input);
        fail(job, tr("cannot write in %1: %2").arg(folder, job.folder->error()));
        return;
    }
    const int output = job.folder->output();

    const Request request = requestFor(job.entry);
    ConverterProcess *converter = idleConverter();
    bool sent = converter->convert(input, output, request);
    if (!sent) {
        // The converter ended while it was idle; a new one gets the file.
        converter = idleConverter();
        sent = converter->convert(input, output, request);
    }
    // The output stays open until the converter has answered: an unnamed one would be gone
    // with the last descriptor.
    ::close(input);
    if (!sent) {
        job.folder.reset();
        fail(job, tr("the converter could not be started"));
        return;
    }
    job.converter = converter;
    const int position = job.position;
    const QString listed = job.entry.input;
    m_running.push_back(std::move(job));
    emit started(position, listed);
}

// A converter with nothing to do: a free one of the batch's, else one started ahead, else one
// started now; converters that have stopped are let go.
ConverterProcess *ConversionBatch::idleConverter()
{
    for (auto it = m_converters.begin(); it != m_converters.end();) {
        if ((*it)->hasStopped()) {
            (*it)->deleteLater();
            it = m_converters.erase(it);
        } else if (!(*it)->busy()) {
            return *it;
        } else {
            ++it;
        }
    }
    ConverterProcess *converter = m_pool ? m_pool->take(m_converter, m_environment) : nullptr;
    if (converter)
        converter->setParent(this);
    else
        converter = new ConverterProcess(m_converter, m_environment, this);
    converter->setPassInterval(m_passInterval);
    connect(converter, &ConverterProcess::passed, this, [this, converter](int passes) {
        if (!m_running.empty() && m_running.front().converter == converter)
            emit progress(passes);
    });
    connect(converter, &ConverterProcess::replied, this, [this, converter](const Reply &reply) {
        onReplied(converter, reply.done, reply.done ? QString() : ConverterProcess::problem(reply));
    });
    connect(converter, &ConverterProcess::stopped, this,
            [this, converter](const QString &reason) { onReplied(converter, false, reason); });
    m_converters.push_back(converter);
    return converter;
}

void ConversionBatch::onReplied(ConverterProcess *converter, bool done, const QString &reason)
{
    auto it = std::find_if(m_running.begin(), m_running.end(),
                           [converter](const Job &job) { return job.converter == converter; });
    if (it == m_running.end())
        return;
    Job job = std::move(*it);
    m_running.erase(it);

    bool converted = false;
    QString problem; // why the file failed
    // A finished output is recorded before it can show, so a result never stands without its
    // record; on a file system that keeps none it is still put in place, only never skipped.
    if (done)
        job.origin->writeOn(job.folder->output());
    if (!done) {
        // An output folder that went or turned read-only while the converter worked is named as
        // the cause: the converter only saw that it could not write.
        problem = folderProblem(job);
        if (problem.isEmpty())
            problem = reason;
    } else if (job.folder->outputSize() <= 0) {
        problem = tr("the converter wrote no output");
    } else {
        // The folder itself may have gone (moved away, deleted) while the converter worked.
        problem = folderProblem(job);
        if (problem.isEmpty() && !job.folder->putInPlace())
            problem = tr("cannot write %1: %2").arg(job.entry.output, job.folder->error());
        converted = problem.isEmpty();
    }
    // A temporary output that was not put in place goes before anyone hears of the file.
    job.folder.reset();
    if (converted) {
        m_made.insert(placeDigest(job.outputKey), job.position);
        const Converted file{job.position, job.entry.input, job.entry.output, job.entry.savedAsPng};
        m_converted.append(file);
        emit fileConverted(file);
        emit fileFinished(job.position, true);
    } else {
        fail(job, problem);
    }
    startMore();
}

// Why nothing can be written in the output's folder any more; empty when it can. A folder that
// its path no longer leads to (moved away, deleted, another folder or a link put in its place)
// gets nothing more: the user is told, and no result lands where nobody looks for it.
QString ConversionBatch::folderProblem(const Job &job)
{
    const QString folder = folderOf(job.entry.output);
    const QByteArray path = QFile::encodeName(folder);
    struct stat now;
    if (::stat(path.constData(), &now) != 0 || ::access(path.constData(), W_OK) != 0)
        return tr("cannot write in %1: %2").arg(folder, systemError());
    if (!job.entry.folder->is(now))
        return tr("cannot write in %1: it is no longer the folder that was opened there").arg(folder);
    return QString();
}

void ConversionBatch::fail(const Job &job, const QString &reason)
{
    const Failure file{job.position, job.entry.input, reason};
    m_failed.append(file);
    emit fileFailed(file);
    emit fileFinished(job.position, false);
}

void ConversionBatch::finishIfDone()
{
    if (!m_active || m_inStartMore || m_waiting || !m_running.empty() || m_next <= m_count)
        return;
    m_active = false;
    // The batch is over: its converters end with it.
    endConverters();
    emit finished();
}
