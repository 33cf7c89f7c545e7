#include "services/instance/singleinstance.h"
#include "support/sandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <grp.h>
#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const uid_t Nobody = 65534;

// A runtime folder and a temporary folder of the test's own; put back when it goes.
struct Folders
{
    Folders()
    {
        runtime = sandbox.makeFolder(QStringLiteral("run"));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        temporary = sandbox.makeFolder(QStringLiteral("tmp"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(temporary));
    }
    ~Folders()
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("TMPDIR");
    }

    Sandbox sandbox;
    QString runtime;
    QString temporary;
};

// A later start, on a thread of its own as it would be in a process of its own: it blocks
// while it waits for the listening start to answer.
SingleInstance::Start startElsewhere(const QStringList &paths, QString *problem = nullptr)
{
    SingleInstance::Start result = SingleInstance::Start::Alone;
    QEventLoop loop;
    std::unique_ptr<QThread> later(QThread::create([&] {
        SingleInstance instance;
        result = instance.start(paths);
        if (problem)
            *problem = instance.problem();
    }));
    QObject::connect(later.get(), &QThread::finished, &loop, &QEventLoop::quit);
    later->start();
    loop.exec();
    later->wait();
    return result;
}

// Leaves a socket file that nobody listens on, as a start that was killed leaves it.
bool leaveStaleSocket(const QString &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo(path).exists();
}

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 statusKilobytes(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A socket connected to the path, not blocking; -1 when it cannot connect.
int connectTo(const QString &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// Each peer announces a message of the longest length taken and sends bytes for it as fast as
// it is let, greeted or not, until all of it is sent or the listening side drops it, or the
// deadline passes. Returns the number of peers dropped.
int flood(const QString &socket, int peers, qint64 announced, QDeadlineTimer deadline)
{
    struct Peer
    {
        int fd;
        qint64 left;
    };
    std::vector<Peer> open;
    QByteArray piece(64 * 1024, 'x');
    for (int i = 0; i < peers; ++i) {
        const int fd = connectTo(socket);
        if (fd < 0)
            continue;
        char size[4];
        qToBigEndian(quint32(announced), size);
        if (::send(fd, size, sizeof size, MSG_NOSIGNAL) == qint64(sizeof size))
            open.push_back({fd, announced});
        else
            ::close(fd);
    }
    int dropped = peers - int(open.size());
    while (!open.empty() && !deadline.hasExpired()) {
        std::vector<pollfd> waits;
        for (const Peer &peer : open)
            waits.push_back({peer.fd, POLLOUT, 0});
        if (::poll(waits.data(), nfds_t(waits.size()), int(qMin<qint64>(deadline.remainingTime(), 1000))) < 0
            && errno != EINTR)
            break;
        for (std::size_t i = open.size(); i-- > 0;) {
            Peer &peer = open[i];
            bool ended = (waits[i].revents & (POLLERR | POLLHUP)) != 0;
            if (!ended && (waits[i].revents & POLLOUT)) {
                const ssize_t sent = ::send(peer.fd, piece.constData(), size_t(qMin<qint64>(piece.size(), peer.left)),
                                            MSG_NOSIGNAL);
                if (sent > 0)
                    peer.left -= sent;
                else if (errno != EAGAIN && errno != EINTR)
                    ended = true;
            }
            if (ended || peer.left == 0) {
                dropped += ended ? 1 : 0;
                ::close(peer.fd);
                open.erase(open.begin() + std::ptrdiff_t(i));
            }
        }
    }
    for (const Peer &peer : open)
        ::close(peer.fd);
    return dropped;
}

} // namespace

// The one window per user: where its socket goes, handing paths over it, and who may use it.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void socketFolder_data();
    void socketFolder();
    void handsOverPaths_data();
    void handsOverPaths();
    void staleSocketIsReplaced();
    void firstStartsAtOnce();
    void otherUserIsRefused_data();
    void otherUserIsRefused();
    void filesGoWithTheListeningStart();
    void windowHoldsLittleForPeers();
};

void TestSingleInstance::socketFolder_data()
{
    QTest::addColumn<bool>("runtimeSet");
    QTest::addColumn<QString>("runtimeFolder"); // "private", "loose", "foreign"
    QTest::addColumn<QString>("ownFolder");     // the fallback before the start: "", "loose", "foreign", "link"
    QTest::addColumn<QString>("used");          // "runtime", "fallback" (any private folder but the runtime), "none"

    QTest::newRow("private runtime folder") << true << "private" << "" << "runtime";
    QTest::newRow("runtime folder open to others") << true << "loose" << "" << "fallback";
    QTest::newRow("runtime folder of another user") << true << "foreign" << "" << "fallback";
    QTest::newRow("no runtime folder") << false << "private" << "" << "fallback";
    QTest::newRow("own folder open to others") << false << "private" << "loose" << "none";
    QTest::newRow("own folder of another user") << false << "private" << "foreign" << "none";
    QTest::newRow("own folder a link") << false << "private" << "link" << "none";
}

void TestSingleInstance::socketFolder()
{
    QFETCH(bool, runtimeSet);
    QFETCH(QString, runtimeFolder);
    QFETCH(QString, ownFolder);
    QFETCH(QString, used);

    Folders folders;
    if ((runtimeFolder == "foreign" || ownFolder == "foreign") && ::geteuid() != 0)
        QSKIP("Only root can give a folder to another user.");
    if (runtimeFolder == "loose")
        QVERIFY(::chmod(QFile::encodeName(folders.runtime), 0755) == 0);
    if (runtimeFolder == "foreign")
        QVERIFY(::chown(QFile::encodeName(folders.runtime), Nobody, Nobody) == 0);
    if (!runtimeSet)
        qunsetenv("XDG_RUNTIME_DIR");
    const QString own = folders.temporary + QLatin1String("/vitrello-") + QString::number(::geteuid());
    if (ownFolder == "link") {
        QVERIFY(QFile::link(folders.runtime, own));
    } else if (!ownFolder.isEmpty()) {
        QVERIFY(QDir().mkdir(own));
        QVERIFY(::chmod(QFile::encodeName(own), ownFolder == "loose" ? 0777 : 0700) == 0);
        if (ownFolder == "foreign")
            QVERIFY(::chown(QFile::encodeName(own), Nobody, Nobody) == 0);
    }

    SingleInstance instance;
    const SingleInstance::Start start = instance.start(QStringList());
    const QString socket = instance.socketPath();
    if (used == "none") {
        QCOMPARE(start, SingleInstance::Start::Alone);
        QVERIFY2(instance.problem().contains(own), qPrintable(instance.problem()));
        QCOMPARE(socket, QString());
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
        return;
    }
    QCOMPARE(start, SingleInstance::Start::Listening);
    QVERIFY2(QFileInfo(socket).exists(), qPrintable(socket));
    const QString folder = QFileInfo(socket).path();
    if (used == "runtime") {
        QCOMPARE(folder, folders.runtime);
    } else {
        QVERIFY2(folder != folders.runtime, qPrintable(folder));
        QVERIFY2(QDir(folders.runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty(),
                 qPrintable(folders.runtime));
        QVERIFY2(folder.startsWith(folders.temporary), qPrintable(folder));
    }
    struct stat info;
    QVERIFY(::lstat(QFile::encodeName(folder), &info) == 0);
    QCOMPARE(info.st_uid, ::geteuid());
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QVERIFY(::lstat(QFile::encodeName(socket), &info) == 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_mode & 0077, mode_t(0));
}

void TestSingleInstance::handsOverPaths_data()
{
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("none: the window only comes forward") << QStringList();
    QTest::newRow("files and folders") << QStringList({"/pics/a.png", "/pics/more", "/pics/b.GIF"});
    QTest::newRow("spaces, a line break and a tab in names")
        << QStringList({"/pics/two words.png", "/pics/line\nbreak.png", "/pics/tab\t.png"});
    QTest::newRow("beyond ASCII") << QStringList({QStringLiteral("/bilder/\u00e9t\u00e9.png"),
                                                  QStringLiteral("/\u65e5\u672c/\U0001F600.gif")});
    QStringList many;
    for (int index = 0; index < 20000; ++index)
        many << QStringLiteral("/a/rather/long/folder/name/of/pictures/picture-%1.png").arg(index, 6, 10, QLatin1Char('0'));
    QTest::newRow("more than the socket holds at once (1.2 MB)") << many;
}

void TestSingleInstance::handsOverPaths()
{
    QFETCH(QStringList, paths);

    Folders folders;
    SingleInstance first;
    QCOMPARE(first.start(QStringList({"/ignored/by/the/first.png"})), SingleInstance::Start::Listening);
    QSignalSpy received(&first, &SingleInstance::pathsReceived);

    QString problem;
    QCOMPARE(startElsewhere(paths, &problem), SingleInstance::Start::HandedOver);
    QVERIFY(received.count() == 1 || received.wait());
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toStringList(), paths);
    QCOMPARE(problem, QString());
}

void TestSingleInstance::staleSocketIsReplaced()
{
    Folders folders;
    const QString socket = folders.runtime + QLatin1String("/vitrello.socket");
    QVERIFY(leaveStaleSocket(socket));

    SingleInstance first;
    QCOMPARE(first.start(QStringList()), SingleInstance::Start::Listening);
    QCOMPARE(first.socketPath(), socket);
    QSignalSpy received(&first, &SingleInstance::pathsReceived);
    QCOMPARE(startElsewhere({"/pics/a.png"}), SingleInstance::Start::HandedOver);
    QVERIFY(received.count() == 1 || received.wait());
    QCOMPARE(received.at(0).at(0).toStringList(), QStringList({"/pics/a.png"}));
}

// Several first starts at the same moment: one listens, every other one hands over to it.
// Each start runs on a thread of its own; the one that listens keeps handling its events.
void TestSingleInstance::firstStartsAtOnce()
{
    Folders folders;
    const int starts = 8;
    QSemaphore gate;
    QSemaphore started;
    std::vector<SingleInstance::Start> results(starts, SingleInstance::Start::Alone);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int index = 0; index < starts; ++index) {
        threads.emplace_back(QThread::create([&, index] {
            SingleInstance instance;
            gate.acquire();
            results[size_t(index)] = instance.start({QStringLiteral("/pics/%1.png").arg(index)});
            started.release();
            if (results[size_t(index)] == SingleInstance::Start::Listening)
                QEventLoop().exec();
        }));
        threads.back()->start();
    }
    gate.release(starts);
    started.acquire(starts);
    for (const std::unique_ptr<QThread> &thread : threads) {
        thread->quit();
        QVERIFY(thread->wait(20000));
    }
    QCOMPARE(std::count(results.begin(), results.end(), SingleInstance::Start::Listening), 1);
    QCOMPARE(std::count(results.begin(), results.end(), SingleInstance::Start::HandedOver), starts - 1);
}

void TestSingleInstance::otherUserIsRefused_data()
{
    QTest::addColumn<bool>("openToAll");
    QTest::addColumn<char>("expected"); // what the other user's client met: 'A' no access, 'R' refused

    QTest::newRow("private folder and socket") << false << 'A';
    QTest::newRow("folder and socket opened to all: the peer's uid is checked") << true << 'R';
}

// Another user's process tries to hand paths over. It runs as a forked child that becomes
// "nobody" and reports what it met through a pipe; its end of the pipe closes when it ends.
void TestSingleInstance::otherUserIsRefused()
{
    QFETCH(bool, openToAll);
    QFETCH(char, expected);

    if (::geteuid() != 0)
        QSKIP("Only root can run a process as another user.");
    Folders folders;
    SingleInstance first;
    QCOMPARE(first.start(QStringList()), SingleInstance::Start::Listening);
    QSignalSpy received(&first, &SingleInstance::pathsReceived);
    const QByteArray socket = QFile::encodeName(first.socketPath());
    if (openToAll) {
        for (const QString &path : {folders.sandbox.path(), folders.runtime, first.socketPath()})
            QVERIFY(::chmod(QFile::encodeName(path), 0777) == 0);
    }

    int report[2];
    QVERIFY(::pipe(report) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only calls that are safe after fork in a program with threads.
        ::close(report[0]);
        char met = 'X';
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
        const gid_t group = Nobody;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const timeval wait = {10, 0};
        if (::setgroups(1, &group) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0 || fd < 0
            || ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
            met = 'E';
        } else if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            met = 'A';
        } else {
            char greeting = 0;
            const char message[] = {0, 0, 0, 12, '/', 'e', 'v', 'i', 'l', '.', 'p', 'n', 'g', 0, 0, 0};
            if (::read(fd, &greeting, 1) != 1) {
                met = 'R';
            } else {
                met = 'G'; // greeted: the listening start took this user for its own
                (void)::write(fd, message, 16);
            }
        }
        (void)::write(report[1], &met, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    QSocketNotifier ended(report[0], QSocketNotifier::Read);
    QSignalSpy readable(&ended, &QSocketNotifier::activated);
    QVERIFY(readable.wait(20000));
    ended.setEnabled(false);
    char met = 0;
    QCOMPARE(::read(report[0], &met, 1), ssize_t(1));
    ::close(report[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(met, expected);
    QCOMPARE(received.count(), 0);

    // The refusal did not harm the channel: the user's own later start still gets through
    // (once the folder is private again, as a start wants it).
    QVERIFY(::chmod(QFile::encodeName(folders.runtime), 0700) == 0);
    QCOMPARE(startElsewhere({"/pics/a.png"}), SingleInstance::Start::HandedOver);
    QVERIFY(received.count() == 1 || received.wait());
    QCOMPARE(received.at(0).at(0).toStringList(), QStringList({"/pics/a.png"}));
}

// The socket and the lock file go when the listening start ends, and a start after it listens
// again as the first one did.
void TestSingleInstance::filesGoWithTheListeningStart()
{
    Folders folders;
    const auto files = [&] {
        return QDir(folders.runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    };
    {
        SingleInstance first;
        QCOMPARE(first.start(QStringList()), SingleInstance::Start::Listening);
        QCOMPARE(files(), QStringList({"vitrello.lock", "vitrello.socket"}));
    }
    QCOMPARE(files(), QStringList());

    SingleInstance next;
    QCOMPARE(next.start(QStringList()), SingleInstance::Start::Listening);
    QSignalSpy received(&next, &SingleInstance::pathsReceived);
    QCOMPARE(startElsewhere({"/pics/a.png"}), SingleInstance::Start::HandedOver);
    QVERIFY(received.count() == 1 || received.wait());
}

// The real window, flooded by peers that each announce the longest message and send it
// without waiting for their greeting: it never holds much more than one such message (twenty
// of them once took it from 35 MB to 363 MB), later starts still hand their paths over, and
// ended by SIGTERM it ends cleanly, its socket and lock file gone.
void TestSingleInstance::windowHoldsLittleForPeers()
{
    const QString buildFolder = qEnvironmentVariable("VITRELLO_BINARY_DIR");
    if (buildFolder.isEmpty())
        QSKIP("VITRELLO_BINARY_DIR (the build folder) is not set; run this test through ctest.");
    Folders folders;
    folders.sandbox.writeFile(QStringLiteral("a.png"));
    const QString socket = folders.runtime + QLatin1String("/vitrello.socket");
    QFileSystemWatcher watcher({folders.runtime});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    QProcess window;
    window.setWorkingDirectory(folders.sandbox.path());
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(buildFolder + QLatin1String("/vitrello"), QStringList());
    while (!QFileInfo::exists(socket))
        QVERIFY(changed.wait(30000));
    // A start hands its paths over once the window is up; from then on it holds what it holds.
    const auto laterStart = [&] {
        return QProcess::execute(buildFolder + QLatin1String("/vitrello"), {folders.sandbox.path("a.png")});
    };
    QCOMPARE(laterStart(), 0);
    const qint64 before = statusKilobytes(window.processId(), "VmHWM");
    QVERIFY(before > 0);

    const int dropped = flood(socket, 20, 16 * 1024 * 1024, QDeadlineTimer(120000));

    const qint64 peak = statusKilobytes(window.processId(), "VmHWM");
    QVERIFY2(dropped >= 19, qPrintable(QString::number(dropped)));
    QVERIFY2(peak - before < 64 * 1024,
             qPrintable(QStringLiteral("%1 kB at most before, %2 kB after").arg(before).arg(peak)));
    QCOMPARE(laterStart(), 0);

    ::kill(pid_t(window.processId()), SIGTERM);
    QVERIFY(window.waitForFinished(30000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    QCOMPARE(QDir(folders.runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
