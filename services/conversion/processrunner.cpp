/*
 * Runs one program for the window without blocking: start resets the per-run state and launches
 * it, a timer emits passed while it runs, and onFinished or, for a failed start, onError sets
 * succeeded and failure before finished is emitted. m_running guards every handler, so once kill
 * has cleared it nothing more of that run reaches the caller.
 */
#include "services/conversion/processrunner.h"

ProcessRunner::ProcessRunner(QObject *parent)
    : QObject(parent)
{
    m_passTimer.setInterval(DefaultPassInterval);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Input reads from the null device and output goes to it, so only the error channel brings
    // data back.
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    connect(&m_passTimer, &QTimer::timeout, this, &ProcessRunner::onPass);
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_errorOutput += m_process.readAllStandardError(); });
    connect(&m_process, &QProcess::finished, this, &ProcessRunner::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &ProcessRunner::onError);
}

ProcessRunner::~ProcessRunner()
{
    kill();
}

void ProcessRunner::setPassInterval(int milliseconds)
{
    // Zero or negative intervals become 1 millisecond.
    m_passTimer.setInterval(qMax(1, milliseconds));
}

void ProcessRunner::start(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &environment, const QString &workingFolder)
{
    m_errorOutput.clear();
    m_passes = 0;
    m_succeeded = false;
    m_failure.clear();
    m_running = true;
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(workingFolder);
    // Started before the program, so a failed start, reported from inside m_process.start, finds
    // the timer running and onError stops it.
    m_passTimer.start();
    m_process.start(program, arguments, QIODevice::ReadOnly);
}

void ProcessRunner::kill()
{
    if (!m_running)
        return;
    m_running = false;
    m_passTimer.stop();
    // Blocked signals keep onFinished and onError from running for the killed process;
    // waitForFinished gives it up to five seconds to go.
    const QSignalBlocker blocker(m_process);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ProcessRunner::onPass()
{
    if (!m_running)
        return;
    ++m_passes;
    emit passed(m_passes);
}

void ProcessRunner::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    m_errorOutput += m_process.readAllStandardError();
    // A crash counts as a failure whatever the exit code; a non-zero code gives the first error
    // line alone, or the code when there is none: exit 3 with no error output gives "the converter
    // ended with the code 3".
    if (status == QProcess::CrashExit) {
        const QString line = firstErrorLine();
        m_failure = line.isEmpty() ? tr("the converter stopped unexpectedly")
                                   : tr("the converter stopped unexpectedly: %1").arg(line);
    } else if (exitCode != 0) {
        const QString line = firstErrorLine();
        m_failure = line.isEmpty() ? tr("the converter ended with the code %1").arg(exitCode) : line;
    } else {
        m_succeeded = true;
    }
    end();
}

void ProcessRunner::onError(QProcess::ProcessError error)
{
    if (!m_running || error != QProcess::FailedToStart)
        return;
    m_failure = tr("the converter could not be started: %1").arg(m_process.errorString());
    // The start call is still on the stack; tell the caller on the next turn of the loop.
    m_running = false;
    m_passTimer.stop();
    QMetaObject::invokeMethod(this, &ProcessRunner::finished, Qt::QueuedConnection);
}

QString ProcessRunner::firstErrorLine()
{
    // Decoded in the local 8-bit encoding; lines of blanks only are skipped, so "\n  \nbad file\n"
    // gives "bad file".
    const QStringList lines = QString::fromLocal8Bit(m_errorOutput).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

void ProcessRunner::end()
{
    m_running = false;
    m_passTimer.stop();
    emit finished();
}
