#include "core/busystate.h"
#include "services/filelist/filelistmodel.h"
#include "services/instance/singleinstance.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"
#include "ui/filelistview.h"
#include "ui/form1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace TestHelpers;

namespace {

// The program's window with its list; the start-up has run.
struct Window
{
    Window()
        : form(dialogs)
    {
        form.Form_Load();
        form.show();
        list = control<FileListView>(form, "ListView1")->fileModel();
    }

    ScriptedDialogs dialogs;
    Form1 form;
    FileListModel *list = nullptr;
};

// A sandbox with pictures, and a private runtime folder for the socket.
struct Home
{
    Home()
    {
        for (const char *file : {"pics/a.png", "pics/sub/b.gif", "pics/~lock.png", "c.png"})
            sandbox.writeFile(QLatin1String(file));
        runtime = sandbox.makeFolder(QStringLiteral("run"));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(sandbox.makeFolder(QStringLiteral("tmp"))));
    }
    ~Home()
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("TMPDIR");
    }
    QString socket() const { return runtime + QLatin1String("/vitrello.socket"); }

    Sandbox sandbox;
    QString runtime;
};

// What a folder walked, a file and a missing path give, as a drop gives them.
QStringList expectedTexts(const Sandbox &sandbox)
{
    return {sandbox.path("c.png"), sandbox.path("pics/a.png"), sandbox.path("pics/sub/b.gif")};
}

// The program started from the build folder, in the sandbox as its working folder.
std::unique_ptr<QProcess> startProgram(const Sandbox &sandbox, const QStringList &arguments)
{
    auto program = std::make_unique<QProcess>();
    program->setWorkingDirectory(sandbox.path());
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program->start(qEnvironmentVariable("VITRELLO_BINARY_DIR") + QLatin1String("/vitrello"), arguments);
    return program;
}

bool listening(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    return socket.waitForConnected(0);
}

// Waits, as the runtime folder changes, until something listens on the socket.
bool waitUntilListening(const QString &runtime, const QString &socketPath)
{
    QFileSystemWatcher watcher({runtime});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    while (!listening(socketPath)) {
        if (!changed.wait(20000))
            return false;
    }
    return true;
}

// A later start in this process, on a thread of its own, as it runs in a program of its own.
SingleInstance::Start startElsewhere(const QStringList &paths)
{
    SingleInstance::Start result = SingleInstance::Start::Alone;
    QEventLoop loop;
    std::unique_ptr<QThread> later(QThread::create([&] { result = SingleInstance().start(paths); }));
    QObject::connect(later.get(), &QThread::finished, &loop, &QEventLoop::quit);
    later->start();
    loop.exec();
    later->wait();
    return result;
}

} // namespace

// Opening files with the program: the paths of its command line, and those that a later start
// hands to the window already open, are added as a drop adds them. The later starts are the
// real program.
class TestOpenWith : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addsAsADropDoes_data();
    void addsAsADropDoes();
    void secondStartHandsOver();
    void staleSocketFromKilledWindow();
};

void TestOpenWith::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("VITRELLO_BINARY_DIR"))
        QSKIP("VITRELLO_BINARY_DIR (the build folder) is not set; run this test through ctest.");
}

void TestOpenWith::addsAsADropDoes_data()
{
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("minimised");

    QTest::newRow("command line of the first start") << false << false << false;
    QTest::newRow("handed over by a later start") << true << false << false;
    QTest::newRow("handed over to the minimised window") << true << false << true;
    // A drop during a run or a folder walk adds its paths too.
    QTest::newRow("handed over while busy") << true << true << false;
}

void TestOpenWith::addsAsADropDoes()
{
    QFETCH(bool, handedOver);
    QFETCH(bool, busy);
    QFETCH(bool, minimised);

    Home home;
    Window window;
    window.list->append(QStringLiteral("/listed/before.png"));
    if (busy)
        window.form.busyState().begin();
    if (minimised)
        window.form.showMinimized();
    const QStringList paths = {home.sandbox.path("c.png"), home.sandbox.path("missing.png"),
                               home.sandbox.path("pics")};
    if (handedOver)
        window.form.openPaths(paths);
    else
        window.form.addPaths(paths);

    QCOMPARE(window.list->texts(), QStringList({"/listed/before.png"}) + expectedTexts(home.sandbox));
    QVERIFY(!(window.form.windowState() & Qt::WindowMinimized));
    QVERIFY(window.form.isVisible());
    QCOMPARE(window.form.isBusy(), busy);
    QVERIFY(window.dialogs.calls.isEmpty());
}

// The real program started while this test's window listens: it hands its paths over (a
// relative one made absolute against its own working folder) and ends.
void TestOpenWith::secondStartHandsOver()
{
    Home home;
    Window window;
    SingleInstance first;
    QCOMPARE(first.start(QStringList()), SingleInstance::Start::Listening);
    QObject::connect(&first, &SingleInstance::pathsReceived, &window.form, &Form1::openPaths);
    QSignalSpy received(&first, &SingleInstance::pathsReceived);

    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<QProcess> second = startProgram(home.sandbox, {"c.png", "missing.png", home.sandbox.path("pics")});
    QSignalSpy finished(second.get(), &QProcess::finished);
    QVERIFY(finished.wait(20000));
    qInfo("The second start handed its paths over and ended after %lld ms.", clock.elapsed());
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    QVERIFY(received.count() == 1 || received.wait());
    QCOMPARE(received.first().first().toStringList(),
             QStringList({home.sandbox.path("c.png"), home.sandbox.path("missing.png"), home.sandbox.path("pics")}));
    QCOMPARE(window.list->texts(), expectedTexts(home.sandbox));
}

// A window that was killed leaves its socket behind; the real program started next opens its
// window and listens in its place, and a later start (here this test) reaches it.
void TestOpenWith::staleSocketFromKilledWindow()
{
    Home home;
    const std::unique_ptr<QProcess> killed = startProgram(home.sandbox, {});
    QVERIFY(waitUntilListening(home.runtime, home.socket()));
    killed->kill();
    QVERIFY(killed->waitForFinished(20000));
    QVERIFY(QFileInfo::exists(home.socket()));
    QVERIFY(!listening(home.socket()));

    const std::unique_ptr<QProcess> next = startProgram(home.sandbox, {QStringLiteral("c.png")});
    QVERIFY(waitUntilListening(home.runtime, home.socket()));
    QCOMPARE(startElsewhere({home.sandbox.path("c.png")}), SingleInstance::Start::HandedOver);
    QCOMPARE(next->state(), QProcess::Running);
    next->kill();
    QVERIFY(next->waitForFinished(20000));
}

QTEST_MAIN(TestOpenWith)
#include "tst_openwith.moc"
