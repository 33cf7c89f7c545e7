#include "conversiontestkit.h"
#include "smallfilesystem.h"

#include "services/conversion/conversionrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ConversionTestKit;

namespace {

// Every run converts three files into one folder; the middle one meets the fault, the others
// must come out as if nothing had happened.
const QStringList kNames = {QStringLiteral("a.png"), QStringLiteral("hold.png"), QStringLiteral("c.png")};
const QString kHeld = QStringLiteral("hold.png");
const QByteArray kOlderResult = "an older result of hold.png";

// The plain files of a folder with their bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : entries(folder))
        if (QFileInfo(folder + QLatin1Char('/') + name).isFile())
            files.insert(name, readBytes(folder + QLatin1Char('/') + name));
    return files;
}

QStringList logLines(const QString &path)
{
    return QString::fromUtf8(readBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList hidden(const QStringList &names)
{
    QStringList found;
    for (const QString &name : names)
        if (name.startsWith(QLatin1Char('.')))
            found.append(name);
    return found;
}

QStringList sorted(QStringList list)
{
    list.sort();
    list.removeDuplicates();
    return list;
}

// Draws a picture with ImageMagick from the given arguments.
bool drawWith(const QString &path, const QStringList &arguments)
{
    QProcess process;
    process.start(imageMagick(), arguments + QStringList{path});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString errorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

enum class Fault { OutputReadOnly, OutputMoved, OutputDeleted, InputRemoved, InputBecomesFolder };
enum class Moment { ItsTurn, ItsConverterRuns };

// The parts that a failure's reason must hold, with <out> and <output> standing for the output
// folder and the held file's output.
using Reasons = QList<QStringList>;

QStringList cannotWriteIn(int error)
{
    return {QStringLiteral("cannot write in <out>"), errorText(error)};
}

// A run of the three files into one folder, with an older result of the held file there.
struct FaultRun
{
    Sandbox sandbox;
    RunModels window{sandbox};
    QString in = sandbox.makeFolder(QStringLiteral("in"));
    QString out = sandbox.makeFolder(QStringLiteral("out"));
    QMap<QString, QByteArray> inputsBefore;
    QMap<QString, QByteArray> outputsBefore;
    QStringList outputEntriesBefore;

    // Draws the pictures (the held one by its own arguments when given) and lists them.
    void prepare(const QStringList &heldDrawing = QStringList())
    {
        for (const QString &name : kNames) {
            const QString path = in + QLatin1Char('/') + name;
            if (name == kHeld && !heldDrawing.isEmpty())
                QVERIFY(drawWith(path, heldDrawing));
            else
                QVERIFY(drawImage(path, QStringLiteral("white")));
        }
        writeBytes(out + QLatin1Char('/') + kHeld, kOlderResult);
        window.addFiles(withFolder(in, kNames));
        window.saveInto(out);
    }

    // Takes note of the files as they are before the run, and keeps a copy of each input.
    void snapshot()
    {
        inputsBefore = contents(in);
        outputsBefore = contents(out);
        outputEntriesBefore = entries(out);
        const QString copies = sandbox.makeFolder(QStringLiteral("before"));
        for (const QString &name : kNames)
            QVERIFY(QFile::copy(in + QLatin1Char('/') + name, copies + QLatin1Char('/') + name));
    }

    // The picture that a result of an input is checked against: the input as it was at the start.
    QString original(const QString &name) const
    {
        return sandbox.path(QStringLiteral("before/")) + name;
    }

    // What a fault may leave: the program alive and idle, one closing box that names each
    // failed file with its reason, the other files converted (from the inputs as they were at
    // the start), inputs and older outputs as they were, and no file of the run's own anywhere.
    //   failed, reasons: the failed files in list order, with the parts of each reason;
    //   results: where the output folder is now (empty: gone).
    void verify(const QStringList &failed, const Reasons &reasons, const QString &results)
    {
        ConversionRun *run = &window.run;
        QVERIFY(!run->isRunning());
        QCOMPARE(window.messages().size(), 1);
        const QString box = window.messages().first();
        if (failed.isEmpty())
            QCOMPARE(box, QStringLiteral("Done."));
        else
            QVERIFY2(box.startsWith(
                         QStringLiteral("Done.\n\n%1 of %2 files failed:\n").arg(failed.size()).arg(kNames.size())),
                     qPrintable(box));
        const QList<ConversionBatch::Failure> failures = run->failedFiles();
        QCOMPARE(failures.size(), failed.size());
        for (int i = 0; i < failed.size(); ++i) {
            const ConversionBatch::Failure &failure = failures.at(i);
            QCOMPARE(failure.input, in + QLatin1Char('/') + failed.at(i));
            for (QString part : reasons.at(i)) {
                part.replace(QLatin1String("<output>"), out + QLatin1Char('/') + kHeld)
                    .replace(QLatin1String("<out>"), out);
                QVERIFY2(failure.reason.contains(part), qPrintable(failure.reason));
            }
            QVERIFY2(!failure.reason.contains(QLatin1String(".vitrello")), qPrintable(failure.reason));
            QVERIFY2(box.contains(failure.input + QLatin1String(": ") + failure.reason), qPrintable(box));
        }

        QStringList converted;
        for (const QString &name : kNames)
            if (!failed.contains(name))
                converted.append(name);
        if (!results.isEmpty()) {
            for (const QString &name : converted)
                QVERIFY2(transparencyFault(original(name), results + QLatin1Char('/') + name).isEmpty(),
                         qPrintable(name));
            for (auto it = outputsBefore.cbegin(); it != outputsBefore.cend(); ++it)
                if (!converted.contains(it.key()))
                    QVERIFY2(readBytes(results + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
            QCOMPARE(entries(results), sorted(outputEntriesBefore + converted));
        }
        for (auto it = inputsBefore.cbegin(); it != inputsBefore.cend(); ++it)
            if (QFileInfo(in + QLatin1Char('/') + it.key()).isFile())
                QVERIFY2(readBytes(in + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(hidden(entries(in)), QStringList());
        QCOMPARE(entries(window.tempFolder()), QStringList());
    }
};

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(Reasons)

// Faults from outside while a run converts: a full or read-only output file system, an output
// folder or an input that goes, a converter that is killed.
class TestFaultsDuringRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullFileSystem_data();
    void fullFileSystem();
    void changesDuringRun_data();
    void changesDuringRun();
    void converterKilledMidFile_data();
    void converterKilledMidFile();
};

void TestFaultsDuringRun::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
    // The test mounts into a view of the file systems of its own, so no mount outlasts it even
    // when it crashes. Without the right to make one, the mounts are unmounted by each test.
    if (::unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

void TestFaultsDuringRun::fullFileSystem_data()
{
    QTest::addColumn<bool>("inodes"); // the names run out, else the room for data
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<Reasons>("reasons");

    // Room for the two small results, but not for the large picture.
    QTest::newRow("no room for data")
        << false << QStringList{kHeld} << Reasons{{QStringLiteral("cannot write the result"), errorText(ENOSPC)}};
    // One name left: the first result takes it, the others find none for their temporary files.
    QTest::newRow("no name left") << true << QStringList{kHeld, QStringLiteral("c.png")}
                                  << Reasons{cannotWriteIn(ENOSPC), cannotWriteIn(ENOSPC)};
}

// The output folder's file system is full: the files that fit are converted, the others fail
// with the reason, the older result stays and no partial file is left.
void TestFaultsDuringRun::fullFileSystem()
{
    QFETCH(bool, inodes);
    QFETCH(QStringList, failed);
    QFETCH(Reasons, reasons);

    FaultRun f;
    SmallFileSystem fileSystem(f.out, f.sandbox.path(QStringLiteral("image")));
    if (!fileSystem.refusal().isEmpty())
        QSKIP(qPrintable(fileSystem.refusal()));
    // A picture of random pixels, larger than the whole file system.
    f.prepare({QStringLiteral("-size"), QStringLiteral("300x300"), QStringLiteral("xc:white"), QStringLiteral("+noise"),
               QStringLiteral("Random")});
    if (QTest::currentTestFailed())
        return;
    if (inodes)
        SmallFileSystem::fillNames(f.out, 1);
    else
        QVERIFY(SmallFileSystem::fillData(f.out + QLatin1String("/filler"), 8 * 1024));
    f.snapshot();

    f.window.start();

    f.verify(failed, reasons, f.out);
}

void TestFaultsDuringRun::changesDuringRun_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<Reasons>("reasons");

    const QStringList heldAndAfter = {kHeld, QStringLiteral("c.png")};
    // (The file system cannot turn read-only while a converter works: the system refuses that
    // while the converter holds its output open for writing.)
    QTest::newRow("output read-only from its turn")
        << Fault::OutputReadOnly << Moment::ItsTurn << heldAndAfter
        << Reasons{cannotWriteIn(EROFS), cannotWriteIn(EROFS)};
    QTest::newRow("output folder moved away from its turn")
        << Fault::OutputMoved << Moment::ItsTurn << heldAndAfter << Reasons{cannotWriteIn(ENOENT), cannotWriteIn(ENOENT)};
    // The converter finishes inside the moved folder; what it wrote there must go as well.
    QTest::newRow("output folder moved away while its converter runs")
        << Fault::OutputMoved << Moment::ItsConverterRuns << heldAndAfter
        << Reasons{cannotWriteIn(ENOENT), cannotWriteIn(ENOENT)};
    QTest::newRow("output folder deleted from its turn")
        << Fault::OutputDeleted << Moment::ItsTurn << heldAndAfter << Reasons{cannotWriteIn(ENOENT), cannotWriteIn(ENOENT)};
    // The converter writes on into its deleted output; the reason is the folder, not that.
    QTest::newRow("output folder deleted while its converter runs")
        << Fault::OutputDeleted << Moment::ItsConverterRuns << heldAndAfter
        << Reasons{cannotWriteIn(ENOENT), cannotWriteIn(ENOENT)};
    QTest::newRow("input removed before its turn")
        << Fault::InputRemoved << Moment::ItsTurn << QStringList{kHeld} << Reasons{{QStringLiteral("file not found")}};
    // The converter already holds the input open: it converts what was listed.
    QTest::newRow("input removed while its converter runs")
        << Fault::InputRemoved << Moment::ItsConverterRuns << QStringList() << Reasons();
    QTest::newRow("input replaced by a folder before its turn")
        << Fault::InputBecomesFolder << Moment::ItsTurn << QStringList{kHeld} << Reasons{{QStringLiteral("not a file")}};
    QTest::newRow("input replaced by a folder while its converter runs")
        << Fault::InputBecomesFolder << Moment::ItsConverterRuns << QStringList() << Reasons();
}

// A fault strikes the held file when its turn comes (before anything of it is made) or while
// its converter runs (the converter waits at the gate until the test has acted).
void TestFaultsDuringRun::changesDuringRun()
{
    QFETCH(Fault, fault);
    QFETCH(Moment, moment);
    QFETCH(QStringList, failed);
    QFETCH(Reasons, reasons);

    FaultRun f;
    std::optional<SmallFileSystem> fileSystem;
    if (fault == Fault::OutputReadOnly) {
        fileSystem.emplace(f.out, f.sandbox.path(QStringLiteral("image")));
        if (!fileSystem->refusal().isEmpty())
            QSKIP(qPrintable(fileSystem->refusal()));
    }
    Gate gate(f.sandbox);
    std::optional<StandInConverter> waiting;
    if (moment == Moment::ItsConverterRuns)
        waiting.emplace(f.sandbox, beforeRealConversion(QFile::encodeName(kHeld), gate.script(Gate::Wait)));
    f.prepare();
    if (QTest::currentTestFailed())
        return;
    f.snapshot();

    const QString held = f.in + QLatin1Char('/') + kHeld;
    QString results = f.out;
    int faults = 0;
    const auto act = [&] {
        ++faults;
        switch (fault) {
        case Fault::OutputReadOnly:
            QVERIFY(fileSystem->makeReadOnly());
            break;
        case Fault::OutputMoved:
            results = f.sandbox.path(QStringLiteral("moved"));
            QVERIFY(QDir().rename(f.out, results));
            break;
        case Fault::OutputDeleted:
            // The first result was right when its folder went.
            QCOMPARE(transparencyFault(f.in + QLatin1String("/a.png"), f.out + QLatin1String("/a.png")), QString());
            QVERIFY(QDir(f.out).removeRecursively());
            results.clear();
            break;
        case Fault::InputRemoved:
            QVERIFY(QFile::remove(held));
            break;
        case Fault::InputBecomesFolder:
            QVERIFY(QFile::remove(held));
            QVERIFY(QDir().mkdir(held));
            break;
        }
    };
    ConversionRun *run = &f.window.run;
    RunProgress *bar = &f.window.progress();
    if (moment == Moment::ItsTurn) {
        // The bar takes the held file's share as the first step of its turn.
        connect(bar, &RunProgress::valueChanged, this, [&] {
            if (faults == 0 && bar->value() == double(2) / kNames.size() * 100.0)
                act();
        });
    } else {
        // From the event loop, as a change from outside comes, once the converter is there.
        connect(run, &ConversionRun::fileStarted, this, [&](int position) {
            if (position != 2)
                return;
            QMetaObject::invokeMethod(
                this,
                [&] {
                    QVERIFY(gate.awaitConverter() > 0);
                    act();
                    gate.release();
                },
                Qt::QueuedConnection);
        });
    }

    f.window.start();

    QCOMPARE(faults, 1);
    f.verify(failed, reasons, results);
    if (fault == Fault::OutputDeleted)
        QVERIFY(!QFileInfo::exists(f.out));
    if (fault == Fault::InputBecomesFolder)
        QCOMPARE(entries(held), QStringList());
}

void TestFaultsDuringRun::converterKilledMidFile_data()
{
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("signal");

    QTest::newRow("one converter, SIGKILL") << 1 << int(SIGKILL);
    QTest::newRow("two converters, SIGKILL") << 2 << int(SIGKILL);
    QTest::newRow("one converter, SIGTERM") << 1 << int(SIGTERM);
}

// The converter of the second of four files dies from a signal after it has half written the
// result: that file fails with the signal as the reason, its older result stays and nothing
// of it is left; a new converter takes over, and every other file converts. With two
// converters the other one is in the middle of the first file meanwhile and finishes it.
void TestFaultsDuringRun::converterKilledMidFile()
{
    QFETCH(int, jobs);
    QFETCH(int, signal);

    Sandbox sandbox;
    RunModels window(sandbox);
    window.run.setParallelJobs(jobs);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QStringList names = {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png"),
                               QStringLiteral("d.png")};
    for (const QString &name : names)
        QVERIFY(drawImage(in + QLatin1Char('/') + name, QStringLiteral("white")));
    writeBytes(out + QLatin1String("/b.png"), kOlderResult);
    window.addFiles(withFolder(in, names));
    window.saveInto(out);

    // Every file writes down its converter; with two converters, the first file's waits at the
    // gate until the second file's converter is dead and a new one has the third file.
    const QString converters = sandbox.path(QStringLiteral("converters"));
    Gate gate(sandbox);
    const QByteArray kill = signal == SIGKILL ? "KILL" : "TERM";
    const QByteArray script = "#!/bin/sh\nin=$(/bin/readlink -f -- \"$3\")\necho \"${in##*/} $PPID\" >> '"
        + QFile::encodeName(converters) + "'\ncase \"$in\" in\n*/a.png) " + (jobs == 2 ? "read line < @go@" : ":")
        + " ;;\n*/b.png) printf 'half written' > \"$6\"; kill -" + kill + " $PPID; exit 1 ;;\nesac\nexit 100\n";
    StandInConverter standIn(sandbox, gate.script(script));
    bool firstWasWorking = false;
    connect(&window.run, &ConversionRun::fileStarted, this, [&](int position) {
        if (position != 3 || jobs != 2)
            return;
        firstWasWorking = window.run.temporaryFiles().size() == 2;
        gate.release();
    });

    window.start();

    QCOMPARE(window.run.failedFiles().size(), 1);
    const ConversionBatch::Failure failure = window.run.failedFiles().first();
    QCOMPARE(failure.input, in + QLatin1String("/b.png"));
    QVERIFY2(failure.reason.startsWith(QLatin1String("the converter stopped: ") + QLatin1String(::strsignal(signal))),
             qPrintable(failure.reason));
    QCOMPARE(window.messages(),
             QStringList{QStringLiteral("Done.\n\n1 of 4 files failed:\n") + failure.input + QLatin1String(": ")
                         + failure.reason});
    QCOMPARE(entries(out), names);
    QCOMPARE(readBytes(out + QLatin1String("/b.png")), kOlderResult);
    for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("c.png"), QStringLiteral("d.png")})
        QVERIFY2(transparencyFault(in + QLatin1Char('/') + name, out + QLatin1Char('/') + name).isEmpty(),
                 qPrintable(name));
    QCOMPARE(entries(in), names);
    QCOMPARE(entries(window.tempFolder()), QStringList());
    if (jobs == 2)
        QVERIFY(firstWasWorking);

    // One converter had the first two files, a new one took over; with two at work, the first
    // file had one of its own. None is left.
    QMap<QString, QString> converterOf;
    for (const QString &line : logLines(converters))
        converterOf.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    QCOMPARE(converterOf.keys(), names);
    QCOMPARE(converterOf.value(QStringLiteral("a.png")) == converterOf.value(QStringLiteral("b.png")), jobs == 1);
    QVERIFY(converterOf.value(QStringLiteral("c.png")) != converterOf.value(QStringLiteral("b.png")));
    QVERIFY(converterOf.value(QStringLiteral("d.png")) != converterOf.value(QStringLiteral("b.png")));
    for (const QString &pid : converterOf)
        QVERIFY2(processGone(pid.toLongLong()), qPrintable(pid));
}

QTEST_MAIN(TestFaultsDuringRun)
#include "tst_faultsduringrun.moc"
