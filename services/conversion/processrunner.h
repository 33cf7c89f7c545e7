#pragma once

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

// Runs one program and tells when it has ended, without blocking: the end is noticed the
// moment the program exits. While it runs, a pass signal comes every pass (100 milliseconds
// unless set otherwise), counted from the start, so the caller can tell the user that a
// long conversion is still working.
// The program runs without a window, with its input closed and its output discarded; its
// error output is kept, and its first line is the reason given when the program fails.
class ProcessRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultPassInterval = 100;

    explicit ProcessRunner(QObject *parent = nullptr);
    ~ProcessRunner() override;

    void setPassInterval(int milliseconds);

    // Starts the program. finished() follows once, also when the start fails (then on the
    // next turn of the event loop).
    void start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               const QString &workingFolder = QString());
    // Ends the program at once and waits until it is gone; finished() does not follow.
    void kill();

    int passes() const { return m_passes; }

    // True when the program ran to its end by itself with the exit code 0.
    bool succeeded() const { return m_succeeded; }
    // Why the program did not succeed, in a line for the user; empty when it did.
    QString failure() const { return m_failure; }

signals:
    void passed(int passes);
    void finished();

private:
    void onPass();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    QString firstErrorLine();
    void end();

    QProcess m_process;
    QTimer m_passTimer;
    QByteArray m_errorOutput;
    int m_passes = 0;
    bool m_running = false;
    bool m_succeeded = false;
    QString m_failure;
};
