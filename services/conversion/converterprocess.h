#pragma once

#include "protocol/converterlaunch.h"
#include "protocol/reply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QTimer>

#include <csignal>

class QSocketNotifier;
class StartedConverter;
struct Request;
struct stat;

// One running converter program (vitrello-convert), which converts the files it is handed one
// after the other for as long as it lives. A file goes over as two open files, the input and
// the empty output, so the converter never sees a name. Every request gets exactly one answer:
// replied() with the converter's reply, or stopped() when the converter ended (crashed, was
// killed, could not start) before it replied; after stopped() this converter takes no more files.
// While a request is out, a pass signal comes every pass (100 milliseconds unless set otherwise),
// counted from the request, so the caller can tell the user that a long conversion still works.
//
// The converter gives a file up itself when it has spent the processor time a file may take
// (see protocol.h), but it can only do so where ImageMagick lets it look. So while a request is
// out, the converter is watched as well: one that has used half as much processor time again
// without answering, or that has done nothing at all for as long as a file may take while it
// was neither paused nor waiting for a disk, is ended, and the request stops with the reason.
// Only time the converter spends working counts: a converter that waits for the processor on a
// busy machine, or that is paused (SIGSTOP, a suspended machine), is never ended for that.
//
// A converter is started as ConverterLaunch starts every converter, or taken over from the
// program's starter, and is watched through a descriptor of its process: its end is seen, and
// collected, through that descriptor alone, and a signal sent through it cannot reach another
// process that got its number later.
class ConverterProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultPassInterval = 100;
    // The environment variable that names another converter program than the one installed
    // beside Vitrello (for developers and tests).
    static constexpr const char *ProgramVariable = ConverterLaunch::ProgramVariable;

    // The converter program Vitrello uses.
    static QString program();
    // True when the converter program can be started.
    static bool isInstalled(const QString &program);
    // Opens a file to hand over as input: a plain file only, so a pipe or a device is refused
    // before anything waits on it. Returns the open file (the caller closes it) and, when asked
    // for, what the system says of it in info; or -1 with the reason, in words for the user, in
    // problem.
    static int openInput(const QString &path, QString &problem, struct stat *info = nullptr);

    // Why the file of a reply that is not done was not converted, in words for the user.
    static QString problem(const Reply &reply);

    // Starts a converter of this program in this environment.
    ConverterProcess(const QString &program, const QProcessEnvironment &environment, QObject *parent = nullptr);
    // Takes over a converter that runs already, started of this program in this environment.
    ConverterProcess(StartedConverter &&running, const QString &program, const QProcessEnvironment &environment,
                     QObject *parent = nullptr);
    ~ConverterProcess() override;

    void setPassInterval(int milliseconds);

    // Hands a file over; input and output stay the caller's to close. False when the request
    // could not be sent (then no signal follows and the converter is stopped).
    bool convert(int input, int output, const Request &request);
    // Ends the converter at once and waits until it is gone; no signal follows.
    void kill();

    // The converter's process number; 0 when it does not run.
    qint64 processId() const { return m_pidfd >= 0 ? m_pid : 0; }
    // What it was started as.
    const QString &startedProgram() const { return m_program; }
    const QProcessEnvironment &startedEnvironment() const { return m_environment; }
    bool busy() const { return m_busy; }
    bool hasStopped() const { return m_stopped; }
    int passes() const { return m_passes; }

signals:
    void passed(int passes);
    void replied(const Reply &reply);
    // The converter ended before it replied; the reason is written for the user.
    void stopped(const QString &reason);

private:
    void follow(int pid, int pidfd, int socket, int errors);
    void onReadable();
    void readErrors();
    void watch();
    void onExited();
    bool readReply();
    bool reap();
    void stop(const QString &reason);
    QString lastErrorLine() const;

    QString m_program;
    QProcessEnvironment m_environment;
    int m_pid = 0;
    int m_pidfd = -1; // -1 once the converter has been reaped
    int m_errors = -1; // its standard error
    QSocketNotifier *m_exitNotifier = nullptr;
    QSocketNotifier *m_errorNotifier = nullptr;
    QTimer m_passTimer;
    QTimer m_watchTimer;
    QElapsedTimer m_sinceWatch;
    int m_timePerFile = 0;
    qint64 m_processorAtRequest = -1; // milliseconds; -1 until the first watch of a request
    qint64 m_processorSeen = 0;
    qint64 m_idle = 0; // milliseconds neither held nor using the processor
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_errorOutput;
    siginfo_t m_exit{}; // how the converter ended, once reaped
    int m_socket = -1;
    int m_passes = 0;
    bool m_busy = false;
    bool m_stopped = false;
};
