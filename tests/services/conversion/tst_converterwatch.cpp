#include "conversiontestkit.h"

#include "protocol/protocol.h"
#include "protocol/request.h"
#include "services/conversion/conversionrun.h"
#include "services/conversion/converterprocess.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace ConversionTestKit;

namespace {

// A file's time, shortened from a minute to a second.
const QByteArray kTimePerFile = "1000";

} // namespace

// The program watches every file a converter works on: a converter that never answers is
// ended, its file fails with the reason and the run goes on; a converter that is only paused
// (for longer than a file's time) is left alone, and the paused time does not count against
// the file either.
class TestConverterWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unansweredFileFails_data();
    void unansweredFileFails();
    void pausedConverterConverts();
};

void TestConverterWatch::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

void TestConverterWatch::unansweredFileFails_data()
{
    QTest::addColumn<QByteArray>("held"); // what the converter does with hold.png
    QTest::addColumn<QString>("reason");

    // Stuck without working: waiting for a child that never ends.
    QTest::newRow("waits for ever") << QByteArray("exec /bin/sleep 600")
                                    << QStringLiteral("the converter did nothing for 1 s without answering, and was ended");
    // Stuck working, where ImageMagick's progress reports never come.
    QTest::newRow("works for ever")
        << QByteArray("exit 101")
        << QStringLiteral("the converter used more than 1.5 s of processor time on the file without answering, and was ended");
}

// The second of three files meets a converter that never answers: it fails with the reason,
// the converter is gone, nothing of that file is left, and the files around it convert.
void TestConverterWatch::unansweredFileFails()
{
    QFETCH(QByteArray, held);
    QFETCH(QString, reason);

    Sandbox sandbox;
    const ScopedEnv time(ConverterProtocol::TimePerFileVariable, kTimePerFile);
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QStringList names = {QStringLiteral("a.png"), QStringLiteral("hold.png"), QStringLiteral("c.png")};
    for (const QString &name : names)
        QVERIFY(drawImage(in + QLatin1Char('/') + name, QStringLiteral("white")));
    const QString converters = sandbox.path(QStringLiteral("converters"));
    StandInConverter standIn(sandbox, "#!/bin/sh\ncase \"$(/bin/readlink -f -- \"$3\")\" in\n*/hold.png)\necho $PPID >> '"
                                          + QFile::encodeName(converters) + "'\n" + held + "\n;;\nesac\nexit 100\n");
    window.addFiles(withFolder(in, names));
    window.saveInto(out);

    window.start();

    QCOMPARE(window.run.failedFiles().size(), 1);
    const ConversionBatch::Failure failure = window.run.failedFiles().first();
    QCOMPARE(failure.input, in + QLatin1String("/hold.png"));
    QCOMPARE(failure.reason, reason);
    QCOMPARE(entries(out), (QStringList{QStringLiteral("a.png"), QStringLiteral("c.png")}));
    for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("c.png")})
        QVERIFY2(transparencyFault(in + QLatin1Char('/') + name, out + QLatin1Char('/') + name).isEmpty(), qPrintable(name));
    const QByteArray stuck = readBytes(converters).trimmed();
    QVERIFY2(processGone(stuck.toLongLong()), stuck.constData());
}

// The real converter is paused as soon as it reads its file, for three times a file's time,
// then goes on: it converts the file, and the program did not end it meanwhile.
void TestConverterWatch::pausedConverterConverts()
{
    Sandbox sandbox;
    const QString input = sandbox.path(QStringLiteral("picture.png"));
    const QString output = sandbox.path(QStringLiteral("result.png"));
    QCOMPARE(QProcess::execute(imageMagick(), {QStringLiteral("-size"), QStringLiteral("2000x1500"), QStringLiteral("xc:white"),
                                               QStringLiteral("-fill"), QStringLiteral("#123456"), QStringLiteral("-draw"),
                                               QStringLiteral("rectangle 10,10 300,200"), input}),
             0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ConverterProtocol::TimePerFileVariable), QString::fromLatin1(kTimePerFile));
    ConverterProcess converter(ConverterProcess::program(), environment);
    const qint64 pid = converter.processId();
    QVERIFY(pid > 0);

    const int reads = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(reads >= 0 && ::inotify_add_watch(reads, QFile::encodeName(input).constData(), IN_ACCESS) >= 0);
    QSocketNotifier readNotifier(reads, QSocketNotifier::Read);
    QSignalSpy read(&readNotifier, &QSocketNotifier::activated);
    QString problem;
    const int in = ConverterProcess::openInput(input, problem);
    const int out = ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(in >= 0 && out >= 0, qPrintable(problem));
    Reply reply;
    connect(&converter, &ConverterProcess::replied, this, [&reply](const Reply &answer) { reply = answer; });
    QSignalSpy replied(&converter, &ConverterProcess::replied);
    QSignalSpy stopped(&converter, &ConverterProcess::stopped);

    Request request;
    request.recipe.colour = "white";
    request.extension = "png";
    QVERIFY(converter.convert(in, out, request));
    // The file's time has begun once the converter reads the file.
    QVERIFY(read.wait(60000));
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    QTimer::singleShot(3 * kTimePerFile.toInt(), this, [pid] { ::kill(pid_t(pid), SIGCONT); });

    QVERIFY(replied.wait(60000));
    QCOMPARE(stopped.count(), 0);
    QVERIFY2(reply.done, qPrintable(ConverterProcess::problem(reply)));
    ::close(in);
    ::close(out);
    ::close(reads);
    QCOMPARE(transparencyFault(input, output), QString());
}

QTEST_MAIN(TestConverterWatch)
#include "tst_converterwatch.moc"
