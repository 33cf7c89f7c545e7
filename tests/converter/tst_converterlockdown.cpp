#include "converter/lockdown.h"

#include <QTest>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// After the lock-down a process can no longer start programs, processes or traces, nor open
// sockets other than Unix ones, but it can still start threads. Each call is tried in a child
// process of its own, which locks itself down first and ends with the call's error number.
class ConverterLockDownTest : public QObject
{
    Q_OBJECT

private slots:
    void afterLockDown_data();
    void afterLockDown();
};

namespace {

enum class Call { Execve, Execveat, Fork, Vfork, Clone3, Ptrace, InternetSocket, Internet6Socket, NetlinkSocket, UnixSocket, Thread };

// The child's exit code when the kernel refused the lock-down; no error number is that large.
constexpr int Refused = 250;

// The call's error number, 0 when it worked.
int attempt(Call call)
{
    char *const arguments[] = {const_cast<char *>("/bin/true"), nullptr};
    char *const environment[] = {nullptr};
    switch (call) {
    case Call::Execve:
        ::execve("/bin/true", arguments, environment);
        return errno;
    case Call::Execveat:
        ::syscall(SYS_execveat, AT_FDCWD, "/bin/true", arguments, environment, 0);
        return errno;
    case Call::Fork:
    case Call::Vfork: {
        const pid_t child = call == Call::Fork ? ::fork() : ::vfork();
        if (child == 0)
            ::_exit(0);
        if (child < 0)
            return errno;
        ::waitpid(child, nullptr, 0);
        return 0;
    }
    case Call::Clone3:
        ::syscall(SYS_clone3, nullptr, 0);
        return errno;
    case Call::Ptrace:
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        return errno;
    case Call::InternetSocket:
    case Call::Internet6Socket:
    case Call::NetlinkSocket:
    case Call::UnixSocket: {
        const int domain = call == Call::InternetSocket    ? AF_INET
                           : call == Call::Internet6Socket ? AF_INET6
                           : call == Call::NetlinkSocket   ? AF_NETLINK
                                                           : AF_UNIX;
        const int socket = ::socket(domain, SOCK_DGRAM, 0);
        if (socket < 0)
            return errno;
        ::close(socket);
        return 0;
    }
    case Call::Thread:
        try {
            std::thread([] {}).join();
            return 0;
        } catch (const std::system_error &error) {
            return error.code().value();
        }
    }
    return -1;
}

} // namespace

void ConverterLockDownTest::afterLockDown_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("error"); // 0: the call works

    QTest::newRow("execve") << int(Call::Execve) << EPERM;
    QTest::newRow("execveat") << int(Call::Execveat) << EPERM;
    QTest::newRow("fork") << int(Call::Fork) << EPERM;
    QTest::newRow("vfork") << int(Call::Vfork) << EPERM;
    QTest::newRow("clone3, so that threads use clone") << int(Call::Clone3) << ENOSYS;
    QTest::newRow("ptrace") << int(Call::Ptrace) << EPERM;
    QTest::newRow("an Internet socket") << int(Call::InternetSocket) << EPERM;
    QTest::newRow("an IPv6 socket") << int(Call::Internet6Socket) << EPERM;
    QTest::newRow("a netlink socket") << int(Call::NetlinkSocket) << EPERM;
    QTest::newRow("a Unix socket") << int(Call::UnixSocket) << 0;
    QTest::newRow("a thread") << int(Call::Thread) << 0;
}

void ConverterLockDownTest::afterLockDown()
{
    QFETCH(int, call);
    QFETCH(int, error);

    int refusal[2];
    QCOMPARE(::pipe2(refusal, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::string why;
        if (!LockDown::apply(why)) {
            static_cast<void>(::write(refusal[1], why.data(), why.size()));
            ::_exit(Refused);
        }
        ::_exit(attempt(Call(call)));
    }
    ::close(refusal[1]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    char why[512] = {};
    static_cast<void>(::read(refusal[0], why, sizeof why - 1));
    ::close(refusal[0]);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == Refused)
        QSKIP(qPrintable(QStringLiteral("the kernel refuses the lock-down here: ") + QString::fromLocal8Bit(why)));
    QCOMPARE(WEXITSTATUS(status), error);
}

QTEST_APPLESS_MAIN(ConverterLockDownTest)
#include "tst_converterlockdown.moc"
