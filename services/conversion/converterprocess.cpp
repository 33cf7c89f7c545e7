#include "services/conversion/converterprocess.h"

#include "protocol/protocol.h"
#include "protocol/request.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the system says of a process: whether it is held (paused, or waiting for a disk, which
// a slow stick may make wait long for a large result), and the processor time its threads have
// used, in milliseconds. False when it cannot be read (the process is gone).
bool processState(qint64 pid, bool &held, qint64 &processor)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The program's name, in brackets, may hold anything; the fields follow its last bracket.
    const int nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return false;
    const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
    if (fields.size() < 13)
        return false;
    const char state = fields.at(0).isEmpty() ? '?' : fields.at(0).at(0);
    held = state == 'T' || state == 't' || state == 'D';
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    processor = (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / qMax(1L, ticks);
    return true;
}

QString seconds(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000);
}

} // namespace

QString ConverterProcess::program()
{
    const QString chosen = qEnvironmentVariable(ProgramVariable);
    if (!chosen.isEmpty())
        return chosen;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(ProgramName);
}

bool ConverterProcess::isInstalled(const QString &program)
{
    const QFileInfo found(program);
    return found.isFile() && found.isExecutable();
}

int ConverterProcess::openInput(const QString &path, QString &problem, struct stat *info)
{
    const int input = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (input < 0) {
        problem = errno == ENOENT ? tr("file not found")
                                  : tr("cannot read the file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    struct stat found;
    if (::fstat(input, &found) != 0 || !S_ISREG(found.st_mode)) {
        ::close(input);
        problem = tr("not a file");
        return -1;
    }
    if (info)
        *info = found;
    return input;
}

QString ConverterProcess::problem(const Reply &reply)
{
    namespace P = ConverterProtocol;
    const QString reason = QString::fromStdString(reply.reason);
    const QString message = QString::fromStdString(reply.message);
    const QString format = QString::fromStdString(reply.format);
    if (reason == QLatin1String(P::NotAPicture))
        return tr("not a picture in a format Vitrello converts (PNG, GIF, JPEG, BMP, TIFF, WebP, ICO)");
    if (reason == QLatin1String(P::CannotWriteFormat))
        return tr("Vitrello does not write %1 files").arg(format);
    if (reason == QLatin1String(P::TooManyFrames))
        return tr("the picture has %1 frames, but a %2 file holds only one").arg(reply.frames).arg(format);
    if (reason == QLatin1String(P::OverLimit))
        return tr("the picture is too large to convert: %1").arg(message);
    if (reason == QLatin1String(P::ReadError))
        return tr("cannot read the file: %1").arg(message);
    if (reason == QLatin1String(P::WriteError))
        return tr("cannot write the result: %1").arg(message);
    if (reason == QLatin1String(P::NoBackgroundColour))
        return tr("no colour covers at least half of the picture's border, so no background colour could be found");
    if (reason == QLatin1String(P::BadRequest))
        return tr("the converter did not understand the request: %1").arg(message);
    return message.isEmpty() ? tr("the converter gave no reason") : message;
}

ConverterProcess::ConverterProcess(const QString &program, const QProcessEnvironment &environment, QObject *parent)
    : QObject(parent)
    , m_timePerFile(int(ConverterProtocol::timePerFile(
          environment.value(QLatin1String(ConverterProtocol::TimePerFileVariable)).toLocal8Bit().constData())))
{
    m_passTimer.setInterval(DefaultPassInterval);
    connect(&m_passTimer, &QTimer::timeout, this, [this] { emit passed(++m_passes); });
    // Often enough that a converter is ended soon after its time, rarely enough to cost nothing.
    m_watchTimer.setInterval(qBound(10, m_timePerFile / 20, 1000));
    connect(&m_watchTimer, &QTimer::timeout, this, &ConverterProcess::watch);

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        m_stopped = true;
        m_errorOutput = QByteArray(std::strerror(errno));
        return;
    }
    m_socket = ends[0];
    const int converterEnd = ends[1];
    ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ConverterProcess::onReadable);

    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setProcessEnvironment(environment);
    // The converter finds its end of the socket at a fixed number; all our other files are
    // closed on exec. It lives in a process group of its own: a stop meant for Vitrello (Ctrl+C
    // at a terminal, a job runner ending its job's group) reaches Vitrello alone, which ends its
    // run in order, instead of killing converters mid-file, which would report their files
    // failed. A converter still ends with Vitrello, however Vitrello ends.
    m_process.setChildProcessModifier([converterEnd] {
        ::setpgid(0, 0);
        if (converterEnd == ConverterProtocol::SocketDescriptor)
            ::fcntl(converterEnd, F_SETFD, 0);
        else
            ::dup2(converterEnd, ConverterProtocol::SocketDescriptor);
    });
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] {
        m_errorOutput += m_process.readAllStandardError();
        // Only the last words matter; a chatty converter must not fill the memory.
        if (m_errorOutput.size() > 4096)
            m_errorOutput = m_errorOutput.right(4096);
    });
    connect(&m_process, &QProcess::finished, this, &ConverterProcess::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &ConverterProcess::onError);
    m_process.start(program, QStringList(), QIODevice::ReadOnly);
    ::close(converterEnd);
}

ConverterProcess::~ConverterProcess()
{
    kill();
}

void ConverterProcess::setPassInterval(int milliseconds)
{
    m_passTimer.setInterval(qMax(1, milliseconds));
}

bool ConverterProcess::convert(int input, int output, const Request &request)
{
    if (m_stopped || m_busy)
        return false;
    std::string text = request.encode();

    const int files[2] = {input, output};
    char control[CMSG_SPACE(sizeof files)] = {};
    iovec part{text.data(), size_t(text.size())};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof files);
    std::memcpy(CMSG_DATA(header), files, sizeof files);
    ssize_t sent;
    do
        sent = ::sendmsg(m_socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent != ssize_t(text.size())) {
        // The converter is gone or stuck: it takes no more files.
        m_errorOutput += QByteArray(std::strerror(errno));
        kill();
        return false;
    }
    m_busy = true;
    m_passes = 0;
    m_passTimer.start();
    // The converter's processor time is first read at the first watch: most files are done
    // before it, and then nothing of the system is read for them at all.
    m_processorAtRequest = -1;
    m_idle = 0;
    m_sinceWatch.start();
    m_watchTimer.start();
    return true;
}

void ConverterProcess::kill()
{
    m_busy = false;
    m_stopped = true;
    m_passTimer.stop();
    m_watchTimer.stop();
    if (m_notifier)
        m_notifier->setEnabled(false);
    const QSignalBlocker blocker(m_process);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void ConverterProcess::onReadable()
{
    while (m_socket >= 0 && readReply()) {
    }
}

// Reads one message; false when there is none to read now.
bool ConverterProcess::readReply()
{
    QByteArray buffer(ConverterProtocol::MaximumMessage, Qt::Uninitialized);
    ssize_t length;
    do
        length = ::recv(m_socket, buffer.data(), size_t(buffer.size()), MSG_DONTWAIT);
    while (length < 0 && errno == EINTR);
    if (length < 0)
        return false;
    if (length == 0) {
        // The converter has closed its end: it is ending. Its exit tells the reason.
        m_notifier->setEnabled(false);
        return false;
    }
    if (!m_busy) // nothing was asked: ignore it
        return true;
    std::string problem;
    std::optional<Reply> reply = Reply::decode(std::string_view(buffer.constData(), std::size_t(length)), problem);
    if (!reply) // failed, with no reason of the protocol's but this
        reply = Reply().withMessage(
            tr("the converter's reply was not understood: %1").arg(QString::fromStdString(problem)).toStdString());
    m_busy = false;
    m_passTimer.stop();
    m_watchTimer.stop();
    emit replied(*reply);
    return true;
}

// Ends a converter that works on one file far beyond its time (stuck where ImageMagick's
// progress reports never come), or that has stopped working on it without being held (waiting
// for something that does not come).
void ConverterProcess::watch()
{
    bool held = false;
    qint64 processor = 0;
    const qint64 elapsed = m_sinceWatch.restart();
    if (!m_busy || !processState(m_process.processId(), held, processor))
        return; // its end is on the way
    if (m_processorAtRequest < 0) {
        m_processorAtRequest = processor;
        m_processorSeen = processor;
        return;
    }
    if (processor > m_processorSeen) {
        m_processorSeen = processor;
        m_idle = 0;
    } else if (!held) {
        m_idle += elapsed;
    }
    const qint64 worked = processor - m_processorAtRequest;
    if (worked > m_timePerFile + m_timePerFile / 2)
        stop(tr("the converter used more than %1 s of processor time on the file without answering, and was ended")
                 .arg(seconds(m_timePerFile + m_timePerFile / 2)));
    else if (m_idle > m_timePerFile)
        stop(tr("the converter did nothing for %1 s without answering, and was ended").arg(seconds(m_timePerFile)));
}

void ConverterProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_errorOutput += m_process.readAllStandardError();
    // A reply written just before the end still counts.
    if (m_socket >= 0)
        onReadable();
    const QString words = lastErrorLine();
    QString reason;
    if (status == QProcess::CrashExit)
        reason = QString::fromLocal8Bit(::strsignal(exitCode));
    else if (exitCode != 0)
        reason = tr("it ended with the code %1").arg(exitCode);
    else
        reason = tr("it ended before it replied");
    if (!words.isEmpty())
        reason += QLatin1String(" (") + words + QLatin1Char(')');
    stop(tr("the converter stopped: %1").arg(reason));
}

void ConverterProcess::onError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    // The start call may still be on the stack; tell the caller on the next turn of the loop.
    const QString reason = tr("the converter could not be started: %1").arg(m_process.errorString());
    QMetaObject::invokeMethod(this, [this, reason] { stop(reason); }, Qt::QueuedConnection);
}

void ConverterProcess::stop(const QString &reason)
{
    if (m_stopped)
        return;
    const bool wasBusy = m_busy;
    kill();
    if (wasBusy)
        emit stopped(reason);
}

QString ConverterProcess::lastErrorLine() const
{
    const QStringList lines = QString::fromLocal8Bit(m_errorOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString trimmed = it->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}
