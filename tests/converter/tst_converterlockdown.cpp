/*
 * Tests the converter's lock-down in three ways: in a forked child that locks itself down and
 * makes one call, in the real converter program started through ConverterLaunch, and in a
 * converter whose handler tries hostile steps. Each test checks what the sandbox leaves behind:
 * the child's exit code, the entries under /proc for the started program, or the reply entries
 * read back over the launch socket. initTestCase must run first. It checks the temporary folder
 * and draws m_picture there, and the later tests convert that picture and expect a 48x32 PNG back.
 * The trace test also runs every request through an in-process Converter and compares the replies
 * and output bytes with the locked program's.
 */
#include "convertertestkit.h"

#include "converter/converter.h"
#include "converter/lockdown.h"
#include "protocol/converterlaunch.h"
#include "protocol/protocol.h"
#include "protocol/recipe.h"
#include "protocol/reply.h"
#include "protocol/request.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ConverterTestKit;

// The lock-down, call by call in a process of the test's own that locks itself down, and as a
// whole in the real converter program: a converter built with a handler that tries what a
// hostile picture might make a decoder try is refused every step and goes on converting, and
// vitrello-convert, traced over a run of every format and choice, opens no path, makes no
// socket and starts no program once it has its first request, and answers every request as a
// converter that is not locked down answers it. A converter is started without the user's
// environment and within its own limits.
class ConverterLockDownTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void afterLockDown_data();
    void afterLockDown();
    void startedBareAndBounded();
    void hostileStepsRefused_data();
    void hostileStepsRefused();
    void opensNoPathAfterItsFirstRequest();

private:
    // Draws a picture into m_dir with the test kit's converter run and returns its path, or an
    // empty string when drawing failed, so callers check isEmpty.
    QString drawn(const QStringList &drawing, const QString &name) const;

    // Holds every drawn input, every output, the instruction file and the strace log; all of it
    // goes when the test object is destroyed.
    QTemporaryDir m_dir;
    // The 48x32 PNG drawn in initTestCase, used as input wherever a conversion must end "done".
    QString m_picture;
};

namespace {

// Each value names one call that attempt() makes; the data table carries them as int because that
// is the column type.
enum class Call {
    Execve, Execveat, Fork, Vfork, Clone3, Ptrace, InternetSocket, Internet6Socket, NetlinkSocket, UnixSocket,
    Open, OpenFolder, MapExecutable, MakeExecutable, Thread
};

// The child's exit code when the kernel refused the lock-down; no error number is that large.
constexpr int Refused = 250;

// Turns a returned descriptor into an error number: errno when negative, otherwise the descriptor
// is closed and 0 returned, so a call that worked leaks nothing.
int opened(int file)
{
    if (file < 0)
        return errno;
    ::close(file);
    return 0;
}

// The call's error number, 0 when it worked.
int attempt(Call call)
{
    // execve needs a null-terminated argument list; the environment is empty.
    char *const arguments[] = {const_cast<char *>("/bin/true"), nullptr};
    char *const environment[] = {nullptr};
    switch (call) {
    // execve returns only on failure, so errno is the refusal. If it worked, the child would
    // become /bin/true and exit 0, which still reads as "the call works".
    case Call::Execve:
        ::execve("/bin/true", arguments, environment);
        return errno;
    case Call::Execveat:
        ::syscall(SYS_execveat, AT_FDCWD, "/bin/true", arguments, environment, 0);
        return errno;
    case Call::Fork:
    case Call::Vfork: {
        // The new child leaves at once with _exit, which runs no test code or exit handlers; after
        // vfork it shares the parent's memory, so nothing else is allowed there.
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
        // Each domain is tried with a datagram socket; only the domain changes between the four
        // rows.
        const int domain = call == Call::InternetSocket    ? AF_INET
                           : call == Call::Internet6Socket ? AF_INET6
                           : call == Call::NetlinkSocket   ? AF_NETLINK
                                                           : AF_UNIX;
        return opened(::socket(domain, SOCK_DGRAM, 0));
    }
    case Call::Open:
        // A file that is normally present and readable, so EACCES, not ENOENT, shows the refusal.
        return opened(::open("/etc/hostname", O_RDONLY));
    case Call::OpenFolder:
        return opened(::open("/", O_RDONLY | O_DIRECTORY));
    case Call::MapExecutable: {
        // One anonymous page mapped readable and executable at once.
        void *page = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return page == MAP_FAILED ? errno : 0;
    }
    case Call::MakeExecutable: {
        // The write-then-execute path: map writable, then ask for execute. If the first map fails,
        // -1 comes back, which matches no row.
        void *page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return -1;
        return ::mprotect(page, 4096, PROT_READ | PROT_EXEC) == 0 ? 0 : errno;
    }
    // The lock-down must leave threads working. std::thread reports a failed start as
    // system_error, whose code value is the error number.
    case Call::Thread:
        try {
            std::thread([] {}).join();
            return 0;
        } catch (const std::system_error &error) {
            return error.code().value();
        }
    }
    // Reached only for a value outside the enum; -1 leaves the child as exit status 255.
    return -1;
}

// A converter program started as Vitrello starts one, and the conversation with it.
class Launched
{
public:
    // With no environment given, the converter is started with an empty one.
    explicit Launched(const char *program, const char *const environment[] = nullptr)
    {
        const char *const none[] = {nullptr};
        m_started = ConverterLaunch::start(program, environment ? environment : none);
    }
    // A pid of 0 or less means the start failed and there is nothing to close or reap. Closing the
    // socket ends the converter, and waitpid then reaps it.
    ~Launched()
    {
        if (m_started.pid <= 0)
            return;
        ::close(m_started.socket);
        ::close(m_started.errors);
        ::waitpid(m_started.pid, nullptr, 0);
    }
    Launched(const Launched &) = delete;
    Launched &operator=(const Launched &) = delete;

    int pid() const { return m_started.pid; }

    // Hands the files over with the request and returns the reply's entries.
    QMap<QByteArray, QByteArray> convert(const QByteArray &text, const QString &input, const QString &output)
    {
        // Input read-only, output created and truncated. Both are close-on-exec, so the converter
        // gets them only through the request.
        const int files[2] = {::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC),
                              ::open(QFile::encodeName(output).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
        // The signals of the test's other children (strace) may come in between; sending goes
        // on through them.
        const bool sent = Request::send(m_started.socket, std::string_view(text.constData(), std::size_t(text.size())),
                                        files[0], files[1]);
        ::close(files[0]);
        ::close(files[1]);
        // A buffer the size of the largest message; one recv is taken as the whole reply.
        QByteArray reply(ConverterProtocol::MaximumMessage, '\0');
        ssize_t length = -1;
        // recv is retried on EINTR for the same reason as sending: signals from strace may
        // interrupt it.
        if (sent) {
            do
                length = ::recv(m_started.socket, reply.data(), std::size_t(reply.size()), 0);
            while (length < 0 && errno == EINTR);
        }
        // An empty map when sending or receiving failed, or when the converter closed the socket
        // (length 0).
        return length > 0 ? replyEntries(reply.left(int(length))) : QMap<QByteArray, QByteArray>();
    }

    // Ends the converter as Vitrello does, by closing the socket; what it wrote on its standard
    // error.
    QByteArray end()
    {
        ::shutdown(m_started.socket, SHUT_RDWR);
        // Reads the error pipe until end-of-file, which comes only when the converter has closed
        // its end, so end() waits for it to finish.
        QByteArray text;
        char part[4096];
        ssize_t length;
        while ((length = ::read(m_started.errors, part, sizeof part)) > 0)
            text.append(part, int(length));
        return text;
    }

private:
    // The pid, socket and error pipe from ConverterLaunch::start, owned here and released by the
    // destructor.
    ConverterLaunch::Started m_started;
};

// A listening Unix socket, at a path or of an abstract name, and whether anyone connected.
class Listener
{
public:
    // The socket is non-blocking so that reached() can look for a connection without waiting.
    Listener(const QByteArray &name, bool abstract)
        : m_socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zero-filled, so an abstract name starts after a zero byte. The length
        // counts that byte plus the name and no terminator, because abstract names are
        // length-delimited.
        const int at = abstract ? 1 : 0;
        std::memcpy(address.sun_path + at, name.constData(), std::size_t(name.size()));
        // True only when both bind and listen succeed; hostileStepsRefused checks it before the
        // converter is started.
        m_listening = ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address),
                             socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(at + name.size())))
                          == 0
                      && ::listen(m_socket, 4) == 0;
    }
    ~Listener() { ::close(m_socket); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    bool listening() const { return m_listening; }
    bool reached() const
    {
        // On the non-blocking socket, accept4 returns at once: a queued connection means something
        // got through, and none means nobody connected.
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return false;
        ::close(connection);
        return true;
    }

private:
    int m_socket;
    bool m_listening = false;
};

// The form the hostile converter's message is compared against: 0 gives "done", EACCES (13) gives
// "error=13".
QByteArray errorText(int error)
{
    return error == 0 ? QByteArray("done") : "error=" + QByteArray::number(error);
}

} // namespace

void ConverterLockDownTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A red rectangle on a white 48x32 canvas.
    m_picture = drawn({"-size", "48x32", "xc:white", "-fill", "red", "-draw", "rectangle 8,8 30,20"}, "picture.png");
    QVERIFY(!m_picture.isEmpty());
}

QString ConverterLockDownTest::drawn(const QStringList &drawing, const QString &name) const
{
    // A name may begin with the coder to write it with ("PNG48:deep.png").
    const QString file = name.section(QLatin1Char(':'), -1);
    const QString path = m_dir.filePath(file);
    // For "PNG48:deep.png", file is "deep.png" and coder is "PNG48:", so the argument is
    // "PNG48:<dir>/deep.png". Without a colon, section returns the whole name and coder is empty.
    const QString coder = name.left(name.size() - file.size());
    // runConverter's result is used as success; on failure the path is dropped and an empty string
    // returned.
    return runConverter(QStringList(drawing) << coder + path) ? path : QString();
}

void ConverterLockDownTest::afterLockDown_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("error"); // 0: the call works

    QTest::newRow("execve") << int(Call::Execve) << EPERM;
    QTest::newRow("execveat") << int(Call::Execveat) << EPERM;
    QTest::newRow("fork") << int(Call::Fork) << EPERM;
    QTest::newRow("vfork") << int(Call::Vfork) << EPERM;
    // Expected ENOSYS rather than EPERM, as the row name says.
    QTest::newRow("clone3, so that threads use clone") << int(Call::Clone3) << ENOSYS;
    QTest::newRow("ptrace") << int(Call::Ptrace) << EPERM;
    QTest::newRow("an Internet socket") << int(Call::InternetSocket) << EPERM;
    QTest::newRow("an IPv6 socket") << int(Call::Internet6Socket) << EPERM;
    QTest::newRow("a netlink socket") << int(Call::NetlinkSocket) << EPERM;
    QTest::newRow("a Unix socket") << int(Call::UnixSocket) << EPERM;
    QTest::newRow("opening a file") << int(Call::Open) << EACCES;
    QTest::newRow("opening a folder") << int(Call::OpenFolder) << EACCES;
    QTest::newRow("executable memory") << int(Call::MapExecutable) << EPERM;
    QTest::newRow("memory made executable") << int(Call::MakeExecutable) << EPERM;
    // 0: threads stay allowed after the lock-down.
    QTest::newRow("a thread") << int(Call::Thread) << 0;
}

void ConverterLockDownTest::afterLockDown()
{
    QFETCH(int, call);
    QFETCH(int, error);

    // Close-on-exec pipe that carries the reason text, written only when apply fails.
    int refusal[2];
    QCOMPARE(::pipe2(refusal, O_CLOEXEC), 0);
    // Only the child locks down, so the test process stays free for the rows and tests that
    // follow.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::string why;
        LockDown lockDown;
        if (!lockDown.apply(why)) {
            static_cast<void>(::write(refusal[1], why.data(), why.size()));
            ::_exit(Refused);
        }
        ::_exit(attempt(Call(call)));
    }
    ::close(refusal[1]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    char why[512] = {};
    // At most 511 bytes, leaving the zero that ends the string.
    static_cast<void>(::read(refusal[0], why, sizeof why - 1));
    ::close(refusal[0]);
    QVERIFY(WIFEXITED(status));
    // A kernel without the needed support makes the row skip, not fail.
    if (WEXITSTATUS(status) == Refused)
        QSKIP(qPrintable(QStringLiteral("the kernel refuses the lock-down here: ") + QString::fromLocal8Bit(why)));
    QCOMPARE(WEXITSTATUS(status), error);
}

// Of the environment it is given, a converter gets only its own two variables, and it runs
// with its own limits of address space and open files, and without core files.
void ConverterLockDownTest::startedBareAndBounded()
{
    // Session variables mixed with the converter's own. Only MAGICK_THREAD_LIMIT and
    // VITRELLO_TIME_PER_FILE may come through, in this order.
    const char *const environment[] = {"HOME=/home/someone", "DISPLAY=:0", "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus",
                                       "MAGICK_THREAD_LIMIT=1", "MAGICK_CONFIGURE_PATH=/tmp", "VITRELLO_TIME_PER_FILE=5000",
                                       "PATH=/usr/bin", nullptr};
    // Descriptors the program was started with, open across an exec, stay with the program.
    std::vector<int> inherited;
    // Forty descriptors without O_CLOEXEC, which would cross the exec unless the launch closes
    // them.
    for (int i = 0; i < 40; ++i)
        inherited.push_back(::open("/dev/null", O_RDONLY));
    Launched converter(VITRELLO_CONVERT_PROGRAM, environment);
    // Closed again as soon as the converter has started; any copy it kept would still show under
    // /proc.
    for (const int file : inherited)
        ::close(file);
    QVERIFY(converter.pid() > 0);
    const QString held = QStringLiteral("/proc/%1/fd/").arg(converter.pid());
    // Only descriptors 0 and 1 may point to /dev/null; an inherited descriptor would add another
    // name.
    QStringList nullDevices; // its standard input and output only
    for (const QString &file : QDir(held).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        if (QFile::symLinkTarget(held + file) == QLatin1String("/dev/null"))
            nullDevices.append(file);
    }
    QCOMPARE(nullDevices, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    QFile given(QStringLiteral("/proc/%1/environ").arg(converter.pid()));
    QVERIFY(given.open(QIODevice::ReadOnly));
    // environ is NUL-separated, trailing NUL included: 21 characters plus NUL, then 27 plus NUL,
    // 50 bytes in all. The explicit length keeps the embedded zeros.
    QCOMPARE(given.readAll(), QByteArray("MAGICK_THREAD_LIMIT=1\0VITRELLO_TIME_PER_FILE=5000\0", 50));

    QFile limits(QStringLiteral("/proc/%1/limits").arg(converter.pid()));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    const QString table = QString::fromLatin1(limits.readAll());
    // The limits table shows soft and hard values side by side. The pattern demands the same value
    // twice, e.g. 0 gives "\s+0\s+0\s".
    const auto both = [](qulonglong value) { return QStringLiteral("\\s+%1\\s+%1\\s").arg(value); };
    QVERIFY2(table.contains(QRegularExpression(QStringLiteral("Max address space") + both(ConverterLaunch::ConverterAddressSpace))),
             qPrintable(table));
    QVERIFY2(table.contains(QRegularExpression(QStringLiteral("Max open files") + both(ConverterLaunch::ConverterFiles))),
             qPrintable(table));
    QVERIFY2(table.contains(QRegularExpression(QStringLiteral("Max core file size") + both(0))), qPrintable(table));

    // Within them it converts.
    const QString output = m_dir.filePath(QStringLiteral("bare.png"));
    // The reply's empty key carries the outcome.
    QCOMPARE(converter.convert(request("white", 0, "png"), m_picture, output).value(QByteArray()), QByteArray("done"));
    QCOMPARE(frames(output), QByteArray("PNG 48x32 True\n"));
}

void ConverterLockDownTest::hostileStepsRefused_data()
{
    QTest::addColumn<QByteArray>("step");
    // "-" stands where a step takes no target.
    QTest::addColumn<QByteArray>("target"); // "@home", "@x", "@abstract", "@test": made by the test
    QTest::addColumn<int>("error");

    // The error the hostile converter must report: EACCES for the path steps, EPERM for sockets,
    // programs, signals and executable memory.
    QTest::newRow("read the password file") << QByteArray("read") << QByteArray("/etc/passwd") << EACCES;
    QTest::newRow("create a file at home") << QByteArray("create") << QByteArray("@home") << EACCES;
    QTest::newRow("connect to the X server") << QByteArray("connect") << QByteArray("@x") << EPERM;
    QTest::newRow("connect to an abstract socket") << QByteArray("connect-abstract") << QByteArray("@abstract") << EPERM;
    QTest::newRow("start a shell") << QByteArray("run") << QByteArray("/bin/sh") << EPERM;
    QTest::newRow("signal the program") << QByteArray("signal") << QByteArray("@test") << EPERM;
    QTest::newRow("map executable memory") << QByteArray("map-executable") << QByteArray("-") << EPERM;
    QTest::newRow("make memory executable") << QByteArray("make-executable") << QByteArray("-") << EPERM;
}

// Each step is refused inside the real converter, has no effect, and the converter converts
// the next file.
void ConverterLockDownTest::hostileStepsRefused()
{
    QFETCH(QByteArray, step);
    QFETCH(QByteArray, target);
    QFETCH(int, error);

    // A home folder inside m_dir, so the create step aims somewhere the test can check and clean
    // up.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    std::unique_ptr<Listener> listener;
    QString madeFolder;
    QString madeSocket;
    // "@home" becomes <home>/stolen, which must not exist at the end.
    if (target == "@home") {
        target = QFile::encodeName(home + QLatin1String("/stolen"));
    } else if (target == "@test") {
        // The test's own pid, for the signal step.
        target = QByteArray::number(::getpid());
    } else if (target == "@abstract") {
        // The pid keeps the abstract name apart from other runs; the listener makes a connection
        // that got through visible.
        target = "vitrello-lockdown-" + QByteArray::number(::getpid());
        listener = std::make_unique<Listener>(target, true);
    } else if (target == "@x") {
        // The X server's socket, or one made where it would be.
        const QDir sockets(QStringLiteral("/tmp/.X11-unix"));
        // QDir::System is needed because sockets are neither files nor folders.
        const QStringList displays = sockets.entryList({QStringLiteral("X*")}, QDir::System);
        if (displays.isEmpty()) {
            // The folder is made only when absent, and remembered so it is removed again. 01777
            // makes it world-writable and sticky.
            if (!sockets.exists() && QDir().mkpath(sockets.path())) {
                madeFolder = sockets.path();
                ::chmod(QFile::encodeName(madeFolder).constData(), 01777);
            }
            // A display number from 500 to 899 taken from the pid; pid 12345 gives 12345 % 400 =
            // 345, so X845.
            madeSocket = sockets.filePath(QStringLiteral("X%1").arg(500 + ::getpid() % 400));
            target = QFile::encodeName(madeSocket);
            listener = std::make_unique<Listener>(target, false);
        } else {
            // A real X server's socket has no listener here, so reached stays false and only the
            // reply shows the refusal.
            target = QFile::encodeName(sockets.filePath(displays.first()));
        }
    }
    QVERIFY(!listener || listener->listening());

    const QString instruction = m_dir.filePath(QStringLiteral("instruction"));
    QFile file(instruction);
    // The instruction file becomes the converter's input, e.g. "attempt read /etc/passwd".
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("attempt " + step + ' ' + target + '\n') > 0);
    file.close();
    Launched converter(VITRELLO_HOSTILE_CONVERTER);
    QVERIFY(converter.pid() > 0);
    const QMap<QByteArray, QByteArray> attempted
        = converter.convert(request("white", 0, "png"), instruction, m_dir.filePath(QStringLiteral("none")));
    // "attempted" shows the hostile handler ran the step; its message holds errorText of the
    // step's result.
    QCOMPARE(attempted.value("reason"), QByteArray("attempted"));
    const QByteArray met = attempted.value("message");
    // The format entry reports Landlock; "landlock=0" only changes the log line, not the checks.
    const bool landlock = attempted.value("format") != "landlock=0";
    if (!landlock)
        qInfo("The kernel offers no Landlock: the system call filter alone holds.");

    const QString output = m_dir.filePath(QStringLiteral("after.png"));
    // A second conversion of the real picture shows the converter still works after the refused
    // step.
    const QMap<QByteArray, QByteArray> next = converter.convert(request("white", 0, "png"), m_picture, output);
    // Checked before the made socket is removed, while the listener is still bound.
    const bool reached = listener && listener->reached();
    if (!madeSocket.isEmpty())
        QFile::remove(madeSocket);
    if (!madeFolder.isEmpty())
        QDir().rmdir(madeFolder);
    // Waits for the converter to exit and collects its standard error. A converter running without
    // its system call filter makes the row skip.
    const QByteArray complaints = converter.end();
    if (complaints.contains("without the system call filter"))
        QSKIP(complaints.constData());

    // e.g. "error=13" for EACCES.
    QCOMPARE(met, errorText(error));
    QVERIFY(!reached);
    QVERIFY(!QFile::exists(home + QLatin1String("/stolen")));
    QCOMPARE(next.value(QByteArray()), QByteArray("done"));
    QCOMPARE(frames(output), QByteArray("PNG 48x32 True\n"));
}

// Every format the converter reads and writes, and every choice, converted by vitrello-convert
// under strace: once it has its first request, no call that opens a path, makes a socket or
// starts a program succeeds; and every reply and result is the one a converter in this test's
// own process gives, which is not locked down.
void ConverterLockDownTest::opensNoPathAfterItsFirstRequest()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed (package strace)");

    // The fractal gives varied colours; the second list draws three 32x24 frames, the parentheses
    // grouping the blue rectangle with the third.
    const QStringList scene = {"-size", "64x48", "plasma:fractal", "-fill", "white", "-draw", "rectangle 10,8 40,30"};
    const QStringList frames = {"-size", "32x24", "-delay", "20", "xc:white", "xc:red", "(", "xc:white", "-fill", "blue",
                                "-draw", "rectangle 4,4 12,12", ")"};
    struct Input
    {
        const char *name;
        QStringList drawing;
    };
    const QList<Input> inputs = {
        {"PNG24:rgb.png", scene},
        {"PNG48:deep.png", scene},
        {"PNG8:palette.png", scene},
        {"grey.png", scene + QStringList{"-colorspace", "Gray"}},
        {"PNG32:alpha.png", scene + QStringList{"-alpha", "set", "-fill", "rgba(0,0,255,0.5)", "-draw", "rectangle 30,22 44,30"}},
        {"picture.gif", scene},
        {"animation.gif", frames + QStringList{"-loop", "0"}},
        {"picture.jpg", scene},
        {"grey.jpg", scene + QStringList{"-colorspace", "Gray"}},
        {"picture.bmp", scene},
        {"lzw.tif", scene + QStringList{"-compress", "LZW"}},
        {"zip.tif", scene + QStringList{"-compress", "Zip"}},
        {"jpeg.tif", scene + QStringList{"-compress", "JPEG"}},
        {"pages.tif", frames},
        {"TIFF64:big.tif", scene},
        {"lossy.webp", scene},
        {"lossless.webp", scene + QStringList{"-define", "webp:lossless=true"}},
        {"animation.webp", frames},
        {"icon.ico", scene + QStringList{"-define", "icon:auto-resize=256,32,16"}},
    };
    // Extensions the converter may refuse are included too: their replies must match the unlocked
    // converter's just the same.
    const QList<QByteArray> extensions = {"", "png", "png8", "png24", "png32", "png48", "png64", "gif", "jpg", "bmp",
                                          "bmp3", "tif", "webp", "ico", "bak", "svg", "pdf"};
    // Three recipes: plain white, white with every choice set, and an automatic colour with a
    // tolerance.
    Recipe plain;
    plain.colour = "white";
    Recipe choices = plain;
    choices.tolerance = 12;
    choices.backgroundOnly = true;
    choices.softEdges = true;
    choices.trim = true;
    Recipe automatic;
    automatic.colour = "auto";
    automatic.tolerance = 5;

    struct Conversion
    {
        QString input;
        QByteArray text;
    };
    // Each input gets one request per extension plus three more, 17 + 3 = 20; over 19 inputs that
    // is 380 conversions.
    QList<Conversion> conversions;
    for (const Input &input : inputs) {
        const QString path = drawn(input.drawing, QLatin1String(input.name));
        QVERIFY2(!path.isEmpty(), input.name);
        for (const QByteArray &extension : extensions)
            conversions.append({path, request(plain, extension)});
        conversions.append({path, request(choices, "png")});
        conversions.append({path, request(automatic, "gif")});
        conversions.append({path, request(plain, "png") + "frame=1\n"});
    }

    // The converter starts before strace attaches, so its start-up may be traced only in part; the
    // log is read from its first recvmsg on.
    Launched converter(VITRELLO_CONVERT_PROGRAM);
    QVERIFY(converter.pid() > 0);
    const QString log = m_dir.filePath(QStringLiteral("trace"));
    QProcess tracer;
    tracer.setProcessChannelMode(QProcess::MergedChannels);
    // -f follows any children, the -e classes cover paths, sockets and process calls, and -p
    // attaches to the running converter.
    tracer.start(strace, {QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                          QStringLiteral("trace=%file,%network,%process"), QStringLiteral("-p"),
                          QString::number(converter.pid())});
    QVERIFY(tracer.waitForStarted());
    QByteArray attached;
    // strace announces "attached" on its merged output; each wait gives up after 30 seconds
    // without output.
    while (!attached.contains("attached") && tracer.state() == QProcess::Running && tracer.waitForReadyRead(30000))
        attached += tracer.readAll();
    // Where tracing another process is not allowed, the test skips.
    if (!attached.contains("attached"))
        QSKIP(qPrintable(QStringLiteral("strace cannot follow the converter here: ") + QString::fromLocal8Bit(attached)));

    // The same conversion code in this process, not locked down, gives the expected replies.
    Converter unlocked(session());
    int index = 0;
    for (const Conversion &conversion : conversions) {
        const QString ours = m_dir.filePath(QStringLiteral("locked-%1").arg(++index));
        const QString theirs = m_dir.filePath(QStringLiteral("unlocked-%1").arg(index));
        const QMap<QByteArray, QByteArray> reply = converter.convert(conversion.text, conversion.input, ours);
        std::string problem;
        // The request text is decoded so the unlocked converter handles exactly what was sent.
        const std::optional<Request> parsed = Request::decode(conversion.text.toStdString(), problem);
        QVERIFY(parsed);
        const int in = ::open(QFile::encodeName(conversion.input).constData(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(QFile::encodeName(theirs).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The unlocked reply goes through the same replyEntries as the locked one, so the two maps
        // compare entry by entry.
        const QMap<QByteArray, QByteArray> expected
            = replyEntries(QByteArray::fromStdString(unlocked.handle(*parsed, in, out).encode()));
        ::close(in);
        ::close(out);
        const QByteArray what = QFile::encodeName(conversion.input) + ": " + conversion.text;
        QVERIFY2(!reply.isEmpty(), what.constData());
        QCOMPARE(reply, expected);
        // Output bytes are compared only when the conversion ended "done".
        if (reply.value(QByteArray()) == "done") {
            QFile a(ours), b(theirs);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QVERIFY2(a.readAll() == b.readAll(), what.constData());
        }
    }
    // Closing the socket ends the converter, and strace finishes with it.
    converter.end();
    QVERIFY(tracer.waitForFinished(60000));

    QFile trace(log);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    // Matches calls whose return starts with a digit. "openat(AT_FDCWD, \"/x\", O_RDONLY) = 3"
    // matches, while "= -1 EACCES" does not, because it starts with a minus.
    static const QRegularExpression succeeded(
        QStringLiteral("\\b(open|openat|openat2|creat|socket|socketpair|connect|bind|execve|execveat|fork|vfork)\\(.*\\) += \\d"));
    // From the moment it waits for its first request (it may still have been starting up when
    // strace came).
    QStringList opened;
    bool waited = false;
    for (const QByteArray &line : trace.readAll().split('\n')) {
        // Flips at the first recvmsg line and stays set; lines before it belong to start-up.
        waited = waited || line.contains(" recvmsg(");
        if (waited && succeeded.match(QString::fromLocal8Bit(line)).hasMatch())
            opened.append(QString::fromLocal8Bit(line));
    }
    // No recvmsg in the log would mean the trace never saw the converter wait for a request.
    QVERIFY(waited);
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QLatin1Char('\n'))));
}

// No application object is created; the tests need no event loop beyond QProcess's own waits.
QTEST_APPLESS_MAIN(ConverterLockDownTest)
#include "tst_converterlockdown.moc"
