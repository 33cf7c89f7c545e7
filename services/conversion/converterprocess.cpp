#include "services/conversion/converterprocess.h"

#include "protocol/protocol.h"
#include "protocol/request.h"
#include "services/conversion/startedconverter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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
    return QFile::decodeName(ConverterLaunch::program(ConverterLaunch::ownFolder()).c_str());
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
    , m_program(program)
    , m_environment(environment)
    , m_timePerFile(int(ConverterProtocol::timePerFile(
          environment.value(QLatin1String(ConverterProtocol::TimePerFileVariable)).toLocal8Bit().constData())))
{
    const QStringList entries = environment.toStringList();
    std::vector<QByteArray> texts;
    texts.reserve(std::size_t(entries.size()));
    std::vector<const char *> pointers;
    for (const QString &entry : entries) {
        texts.push_back(entry.toLocal8Bit());
        pointers.push_back(texts.back().constData());
    }
    pointers.push_back(nullptr);
    const ConverterLaunch::Started started = ConverterLaunch::start(QFile::encodeName(program).constData(),
                                                                    pointers.data());
    int problem = started.problem;
    const int pidfd = started.pid > 0 ? int(::syscall(SYS_pidfd_open, started.pid, 0)) : -1;
    if (started.pid > 0 && pidfd < 0) {
        // It could not be watched: it is of no use.
        problem = errno;
        ::kill(started.pid, SIGKILL);
        while (::waitpid(started.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        ::close(started.socket);
        ::close(started.errors);
    }
    if (pidfd < 0) {
        // It takes no file; the caller finds that out when it hands one over.
        m_stopped = true;
        m_errorOutput = QByteArray(std::strerror(problem));
        return;
    }
    follow(started.pid, pidfd, started.socket, started.errors);
}

ConverterProcess::ConverterProcess(StartedConverter &&running, const QString &program,
                                   const QProcessEnvironment &environment, QObject *parent)
    : QObject(parent)
    , m_program(program)
    , m_environment(environment)
    , m_timePerFile(int(ConverterProtocol::timePerFile(
          environment.value(QLatin1String(ConverterProtocol::TimePerFileVariable)).toLocal8Bit().constData())))
{
    if (!running.isValid()) {
        m_stopped = true;
        return;
    }
    const int pid = running.pid();
    const int pidfd = running.pidfd();
    const int socket = running.socket();
    const int errors = running.errors();
    running.release();
    follow(pid, pidfd, socket, errors);
}

// Watches a running converter: its replies on the socket, its standard error, its end.
void ConverterProcess::follow(int pid, int pidfd, int socket, int errors)
{
    m_pid = pid;
    m_pidfd = pidfd;
    m_socket = socket;
    m_errors = errors;
    m_passTimer.setInterval(DefaultPassInterval);
    connect(&m_passTimer, &QTimer::timeout, this, [this] { emit passed(++m_passes); });
    // Often enough that a converter is ended soon after its time, rarely enough to cost nothing.
    m_watchTimer.setInterval(qBound(10, m_timePerFile / 20, 1000));
    connect(&m_watchTimer, &QTimer::timeout, this, &ConverterProcess::watch);

    ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_errors, F_SETFL, ::fcntl(m_errors, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ConverterProcess::onReadable);
    m_errorNotifier = new QSocketNotifier(m_errors, QSocketNotifier::Read, this);
    connect(m_errorNotifier, &QSocketNotifier::activated, this, &ConverterProcess::readErrors);
    // A process's descriptor becomes readable when the process has ended.
    m_exitNotifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
    connect(m_exitNotifier, &QSocketNotifier::activated, this, &ConverterProcess::onExited);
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
    if (!request.send(m_socket, input, output)) {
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
    for (QSocketNotifier *notifier : {m_notifier, m_errorNotifier, m_exitNotifier}) {
        if (notifier)
            notifier->setEnabled(false);
    }
    if (m_pidfd >= 0) {
        // Sent through its descriptor, the signal cannot reach another process that got the
        // number after the converter was gone.
        ::syscall(SYS_pidfd_send_signal, m_pidfd, SIGKILL, nullptr, 0);
        pollfd ended = {m_pidfd, POLLIN, 0};
        QDeadlineTimer deadline(5000);
        while (::poll(&ended, 1, int(deadline.remainingTime())) < 0 && errno == EINTR) {
        }
        reap();
    }
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    if (m_errors >= 0)
        ::close(m_errors);
    m_errors = -1;
}

// Collects the converter's end, if it has come; true when it has ended. Its descriptor is then
// closed, and m_exit holds how it ended.
bool ConverterProcess::reap()
{
    if (m_pidfd < 0)
        return true;
    siginfo_t info{};
    int result;
    while ((result = ::waitid(idtype_t(P_PIDFD), id_t(m_pidfd), &info, WEXITED | WNOHANG)) < 0
           && errno == EINTR) {
    }
    if (result == 0 && info.si_pid == 0)
        return false; // still running
    m_exit = info;
    if (m_exitNotifier) // before its descriptor goes, whose number may soon be another file's
        m_exitNotifier->setEnabled(false);
    ::close(m_pidfd);
    m_pidfd = -1;
    return true;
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
    if (!m_busy || !processState(processId(), held, processor))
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

void ConverterProcess::readErrors()
{
    char buffer[4096];
    while (m_errors >= 0) {
        const ssize_t length = ::read(m_errors, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length == 0) // all said: the converter has closed it
            m_errorNotifier->setEnabled(false);
        if (length <= 0)
            return;
        m_errorOutput.append(buffer, int(length));
        // Only the last words matter; a chatty converter must not fill the memory.
        if (m_errorOutput.size() > 4096)
            m_errorOutput = m_errorOutput.right(4096);
    }
}

void ConverterProcess::onExited()
{
    if (!reap())
        return;
    readErrors();
    // A reply written just before the end still counts.
    if (m_socket >= 0)
        onReadable();
    const QString words = lastErrorLine();
    QString reason;
    if (m_exit.si_code == CLD_KILLED || m_exit.si_code == CLD_DUMPED)
        reason = QString::fromLocal8Bit(::strsignal(m_exit.si_status));
    else if (m_exit.si_status != 0)
        reason = tr("it ended with the code %1").arg(m_exit.si_status);
    else
        reason = tr("it ended before it replied");
    if (!words.isEmpty())
        reason += QLatin1String(" (") + words + QLatin1Char(')');
    stop(tr("the converter stopped: %1").arg(reason));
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
