#include "services/conversion/conversionbatch.h"

#include "services/conversion/converterarguments.h"
#include "services/conversion/jobfolder.h"
#include "services/conversion/processrunner.h"
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permissions a new file gets from the user's file-creation mask. The mask is read from
// the process status; only where that is missing is it set and put back.
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return 0666 & ~mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The folder of a path as the converter's working folder: "." for a bare name.
QString folderOf(const QString &path)
{
    const QString folder = GetFolderPart(path);
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

// A path as the place it names in its folder: the folder with links resolved, and the name.
QString placeKey(const QString &path)
{
    const QString canonicalFolder = QFileInfo(folderOf(path)).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return NormalizePath(path);
    return canonicalFolder + QLatin1Char('/') + GetFileNamePart(path);
}

// An existing file as the file it finally is, links followed.
QString fileKey(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? placeKey(path) : canonical;
}

// The extension for a name of our own making: the file's own when it is a plain word, else
// none. For the temporary output it tells the converter the format to write (without one,
// the converter keeps the input's format).
QString plainSuffix(const QString &path)
{
    const QString name = GetFileNamePart(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 1 || dot + 1 >= name.size())
        return QString();
    const QString extension = name.mid(dot + 1);
    for (const QChar c : extension)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return QString();
    return QLatin1Char('.') + extension;
}

QString absolutePath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path;
}

} // namespace

ConversionBatch::ConversionBatch(QString converter, QProcessEnvironment environment, QString privateFolder,
                                 QObject *parent)
    : QObject(parent)
    , m_converter(std::move(converter))
    , m_environment(std::move(environment))
    , m_privateFolder(std::move(privateFolder))
    , m_fileMode(newFileMode())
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
    m_converted.clear();
    m_failed.clear();
    startMore();
}

void ConversionBatch::abandon()
{
    if (!m_active)
        return;
    m_active = false;
    m_waiting.reset();
    for (Job &job : m_running) {
        job.runner->disconnect(this);
        job.runner->kill();
        job.runner->deleteLater();
        removeFiles(job);
    }
    m_running.clear();
}

int ConversionBatch::oldestPasses() const
{
    return m_running.empty() ? -1 : m_running.front().runner->passes();
}

QStringList ConversionBatch::temporaryFiles() const
{
    QStringList files;
    for (const Job &job : m_running)
        files.append(job.temporary);
    return files;
}

QList<ConversionBatch::Converted> ConversionBatch::convertedFiles() const
{
    QList<Converted> list = m_converted;
    std::stable_sort(list.begin(), list.end(),
                     [](const Converted &a, const Converted &b) { return a.position < b.position; });
    return list;
}

QList<ConversionBatch::Failure> ConversionBatch::failedFiles() const
{
    QList<Failure> list = m_failed;
    std::stable_sort(list.begin(), list.end(),
                     [](const Failure &a, const Failure &b) { return a.position < b.position; });
    return list;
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
                if (!m_active)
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
                job.outputKey = placeKey(job.entry.output);
                m_waiting = std::move(job);
            }
            if (blockedByRunning(*m_waiting))
                break;
            Job job = std::move(*m_waiting);
            m_waiting.reset();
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
    struct stat info;
    if (input.isEmpty() || ::stat(QFile::encodeName(input).constData(), &info) != 0)
        return tr("file not found");
    if (!S_ISREG(info.st_mode))
        return tr("not a file");
    return QString();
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
    // The file may have gone while it waited for its turn.
    const QString missing = inputProblem(job.entry.input);
    if (!missing.isEmpty()) {
        fail(job, missing);
        return;
    }
    const QString folder = folderOf(job.entry.output);
    const QString outputSuffix = plainSuffix(job.entry.output);
    QTemporaryFile temporary(folder + QLatin1String("/.vitrello-XXXXXX") + outputSuffix);
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        fail(job, tr("cannot write in %1: %2").arg(folder, temporary.errorString()));
        return;
    }
    job.temporary = temporary.fileName();
    // Every other name this job makes in the folder starts with the temporary file's own
    // hidden, unique name, so no two jobs ever share one.
    job.temporaryStem = GetFileNamePart(job.temporary).chopped(outputSuffix.size());
    job.temporarySuffix = outputSuffix;
    // A temporary file is private at first; the result gets the permissions of any new file.
    static_cast<void>(::fchmod(temporary.handle(), m_fileMode));
    temporary.close();
    job.folder = std::make_shared<JobFolder>(folder);
    if (!job.folder->isOpen()) {
        QFile::remove(job.temporary);
        fail(job, tr("cannot write in %1: %2").arg(folder, job.folder->error()));
        return;
    }

    // The converter works in the output's folder and writes its temporary file there by a name
    // of our own making; it reads the input through a link whose name we made too: beside the
    // temporary file, else (a file system without links) in the run's private folder, else,
    // as a last resort, by the input's full path.
    const QString input = absolutePath(job.entry.input);
    const QString linkSuffix = plainSuffix(job.entry.input);
    QString inputArgument = input;
    const QStringList linkPlaces = {
        GetFolderPart(job.temporary) + job.temporaryStem + QLatin1String("-in") + linkSuffix,
        m_privateFolder.isEmpty() ? QString()
                                  : m_privateFolder + QStringLiteral("/input-%1").arg(job.position) + linkSuffix};
    for (const QString &link : linkPlaces) {
        if (!link.isEmpty() && ::symlink(QFile::encodeName(input).constData(), QFile::encodeName(link).constData()) == 0) {
            job.inputLink = link;
            job.linkInFolder = GetFolderPart(link) == GetFolderPart(job.temporary);
            inputArgument = job.linkInFolder ? GetFileNamePart(link) : link;
            break;
        }
    }
    const QStringList command =
        ConverterArguments(m_converter, inputArgument, job.entry.colour, GetFileNamePart(job.temporary));
    job.inputArgument = command.at(3);
    job.outputArgument = command.at(6);
    job.runner = new ProcessRunner(this);
    job.runner->setPassInterval(m_passInterval);
    ProcessRunner *runner = job.runner;
    connect(runner, &ProcessRunner::passed, this, [this, runner](int passes) {
        if (!m_running.empty() && m_running.front().runner == runner)
            emit progress(passes);
    });
    connect(runner, &ProcessRunner::finished, this, [this, runner] { onEnded(runner); });
    const int position = job.position;
    const QString listed = job.entry.input;
    m_running.push_back(std::move(job));
    runner->start(command.first(), command.mid(1), m_environment, folder);
    emit started(position, listed);
}

void ConversionBatch::onEnded(ProcessRunner *runner)
{
    auto it = std::find_if(m_running.begin(), m_running.end(), [runner](const Job &job) { return job.runner == runner; });
    if (it == m_running.end())
        return;
    Job job = std::move(*it);
    m_running.erase(it);
    runner->deleteLater();

    removeInputLink(job);
    const QString temporaryName = GetFileNamePart(job.temporary);
    const int frames = removeFrameFiles(job);
    if (frames > 0) {
        job.folder->remove(temporaryName);
        fail(job, tr("the picture has %1 frames, but a %2 file holds only one")
                      .arg(frames)
                      .arg(job.temporarySuffix.mid(1).toUpper()));
    } else if (!runner->succeeded()) {
        job.folder->remove(temporaryName);
        // An input that went or an output folder that went or turned read-only while the
        // converter worked is named as the cause: the converter, reading through our link and
        // writing in its working folder, would blame its policy, the picture or a bad argument.
        QString reason = inputProblem(job.entry.input);
        const QString folder = folderOf(job.entry.output);
        if (reason.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
            reason = tr("cannot write in %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        if (reason.isEmpty()) {
            // The converter names the files by our names for them; the user knows them by theirs.
            reason = runner->failure();
            reason.replace(job.inputArgument, job.entry.input);
            reason.replace(job.outputArgument, job.entry.output);
        }
        fail(job, reason);
    } else if (job.folder->size(temporaryName) <= 0) {
        job.folder->remove(temporaryName);
        fail(job, tr("the converter wrote no output"));
    } else if (!job.folder->moveTo(temporaryName, job.entry.output)) {
        const QString reason = job.folder->error();
        job.folder->remove(temporaryName);
        // The folder itself may have gone (moved away, deleted) while the converter worked.
        const QString folder = folderOf(job.entry.output);
        if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
            fail(job, tr("cannot write in %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        else
            fail(job, tr("cannot write %1: %2").arg(job.entry.output, reason));
    } else {
        m_converted.append({job.position, job.entry.input, job.entry.output});
        emit fileFinished(job.position, true);
    }
    startMore();
}

void ConversionBatch::removeFiles(const Job &job)
{
    removeInputLink(job);
    if (job.folder)
        job.folder->remove(GetFileNamePart(job.temporary));
    removeFrameFiles(job);
}

void ConversionBatch::removeInputLink(const Job &job)
{
    if (job.linkInFolder)
        job.folder->remove(GetFileNamePart(job.inputLink));
    else if (!job.inputLink.isEmpty())
        QFile::remove(job.inputLink);
}

// A picture of several frames (an animated GIF under a ".png" name, say) cannot go into a
// format that holds one; the converter then writes each frame to a file of its own, numbered
// from 0 after the temporary file's name. Removes those files; returns how many there were.
int ConversionBatch::removeFrameFiles(const Job &job)
{
    if (!job.folder)
        return 0;
    int frames = 0;
    while (job.folder->remove(job.temporaryStem + QLatin1Char('-') + QString::number(frames) + job.temporarySuffix))
        ++frames;
    return frames;
}

void ConversionBatch::fail(const Job &job, const QString &reason)
{
    m_failed.append({job.position, job.entry.input, reason});
    emit fileFinished(job.position, false);
}

void ConversionBatch::finishIfDone()
{
    if (!m_active || m_inStartMore || m_waiting || !m_running.empty() || m_next <= m_count)
        return;
    m_active = false;
    emit finished();
}
