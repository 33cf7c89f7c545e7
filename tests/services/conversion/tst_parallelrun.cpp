#include "conversiontestkit.h"

#include "services/conversion/conversionrun.h"
#include "services/conversion/converterprocess.h"
#include "services/conversion/jobfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace ConversionTestKit;

namespace {

QStringList logLines(const QString &path)
{
    return QString::fromUtf8(readBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The process numbers of this test's own child processes.
QStringList childProcesses()
{
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    QStringList children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QLatin1String("/proc/") + entry + QLatin1String("/stat"));
        if (entry.front().isDigit() && stat.open(QIODevice::ReadOnly)) {
            // The parent is the second field after the command, which is in parentheses.
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1) == self)
                children.append(entry);
        }
    }
    children.sort();
    return children;
}

} // namespace

// Two converters at once: the same results as one at a time, in the same order of events
// wherever the order matters.
class TestParallelRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameResultsAsOneAtATime();
    void sharedPathsWait();
    void noteFollowsTheOldest();
    void abandonedWhileTwoRun();
    void ownNamesAreHiddenAndUnique_data();
    void ownNamesAreHiddenAndUnique();
    void jobsAndThreadLimit_data();
    void jobsAndThreadLimit();
    void convertersStartedAhead_data();
    void convertersStartedAhead();
};

void TestParallelRun::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

// Real conversions with K = 1 and K = 2: the same outputs pixel for pixel, the same failures,
// each failed file named once, the same closing box.
void TestParallelRun::sameResultsAsOneAtATime()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QStringList names = {QStringLiteral("a.png"), QStringLiteral("b.gif"),    QStringLiteral("broken.png"),
                               QStringLiteral("c.png"), QStringLiteral("gone.png"), QStringLiteral("d.gif"),
                               QStringLiteral("e.png"), QStringLiteral("f.png")};
    const QStringList backgrounds = {QStringLiteral("red"), QStringLiteral("white"), QString(), QStringLiteral("red"),
                                     QString(), QStringLiteral("red"), QStringLiteral("#ff0001"), QStringLiteral("red")};
    for (int i = 0; i < names.size(); ++i)
        if (!backgrounds.at(i).isEmpty())
            QVERIFY(drawImage(in + QLatin1Char('/') + names.at(i), backgrounds.at(i), QStringLiteral("white")));
    writeBytes(in + QLatin1String("/broken.png"), "not an image");
    window.addFiles(withFolder(in, names));
    window.chooseColour(QStringLiteral("Red"));
    ConversionRun *run = &window.run;

    const QString one = sandbox.makeFolder(QStringLiteral("one"));
    run->setParallelJobs(1);
    window.saveInto(one);
    window.start();
    const QList<ConversionBatch::Failure> failedOne = run->failedFiles();

    const QString two = sandbox.makeFolder(QStringLiteral("two"));
    run->setParallelJobs(2);
    int mostAtOnce = 0;
    connect(run, &ConversionRun::fileStarted, this,
            [&] { mostAtOnce = qMax(mostAtOnce, int(run->temporaryFiles().size())); });
    window.saveInto(two);
    window.start();
    const QList<ConversionBatch::Failure> failedTwo = run->failedFiles();

    QCOMPARE(mostAtOnce, 2);
    QCOMPARE(entries(two), entries(one));
    QCOMPARE(entries(one).size(), 6);
    for (const QString &name : entries(one))
        QVERIFY2(pixelDifference(one + QLatin1Char('/') + name, two + QLatin1Char('/') + name).isEmpty(),
                 qPrintable(name));
    QCOMPARE(transparencyFault(in + QLatin1String("/a.png"), two + QLatin1String("/a.png")), QString());
    QCOMPARE(failedTwo.size(), 2);
    QCOMPARE(failedTwo.at(0).input, in + QLatin1String("/broken.png"));
    QCOMPARE(failedTwo.at(1).input, in + QLatin1String("/gone.png"));
    QCOMPARE(failedTwo.at(1).reason, QStringLiteral("file not found"));
    QCOMPARE(failedTwo.at(0).reason, failedOne.at(0).reason);
    QCOMPARE(window.messages().size(), 2);
    QCOMPARE(window.messages().at(1), window.messages().at(0));
    QVERIFY(window.messages().at(1).startsWith(QLatin1String("Done.\n\n2 of 8 files failed:\n")));
    QCOMPARE(window.messages().at(1).count(QLatin1String("/broken.png: ")), 1);
    QCOMPARE(entries(in).size(), 7);
    QCOMPARE(entries(window.tempFolder()), QStringList());
}

// An entry whose output is that of a file still running waits for it, then fails once that one
// has made it; an entry whose input is the output of one still running waits for it, so the
// results are those of the list order.
void TestParallelRun::sharedPathsWait()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    window.run.setParallelJobs(2);
    const QString log = sandbox.path(QStringLiteral("log"));
    StandInConverter standIn(sandbox, "#!/bin/sh\nin=$(/bin/readlink -f -- \"$3\")\necho \"start ${in##*/in/}\" >> '"
                                          + QFile::encodeName(log)
                                          + "'\nsleep 0.2\n/bin/cp \"$3\" \"$6\"\necho \"end ${in##*/in/}\" >> '"
                                          + QFile::encodeName(log) + "'\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    sandbox.makeFolder(QStringLiteral("in/a"));
    sandbox.makeFolder(QStringLiteral("in/b"));
    writeBytes(in + QLatin1String("/a/x.png"), "first x");
    writeBytes(in + QLatin1String("/b/x.png"), "second x");
    writeBytes(in + QLatin1String("/y.png"), "y");
    window.addFiles(withFolder(in, {QStringLiteral("a/x.png"), QStringLiteral("b/x.png"), QStringLiteral("y.png")}));
    window.saveInto(out);

    window.start();

    // b/x.png never reaches a converter, and the files after it wait their turn behind it.
    QCOMPARE(logLines(log), QStringList({"start a/x.png", "end a/x.png", "start y.png", "end y.png"}));
    QCOMPARE(readBytes(out + QLatin1String("/x.png")), QByteArray("first x"));
    QCOMPARE(window.messages(),
             QStringList{QStringLiteral("Done.\n\n1 of 3 files failed:\n%1/b/x.png: %1/a/x.png already has the result "
                                        "%2/x.png; to keep both, rename one of them")
                             .arg(in, out)});

    // The first entry's output is the second entry's input, a file that appears only once the
    // run has started (listed inputs that exist at the start are never written over): the
    // second waits and reads the new file.
    QFile::remove(log);
    window.files.clear();
    window.addFiles(withFolder(in, {QStringLiteral("y.png"), QStringLiteral("y_tr.png")}));
    window.saveBesideOriginals();
    const QMetaObject::Connection appears =
        connect(&window.run, &ConversionRun::fileStarted, this, [&](int position) {
            if (position == 1)
                writeBytes(in + QLatin1String("/y_tr.png"), "an older y_tr");
        });
    window.start();
    disconnect(appears);
    QCOMPARE(logLines(log),
             QStringList({"start y.png", "end y.png", "start y_tr.png", "end y_tr.png"}));
    QCOMPARE(readBytes(in + QLatin1String("/y_tr_tr.png")), QByteArray("y"));
}

// With two running, the bar names the file started last; the note counts the passes of the
// oldest conversion still running.
void TestParallelRun::noteFollowsTheOldest()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    ConversionRun *run = &window.run;
    run->setParallelJobs(2);
    run->setPassInterval(1);
    const QString flag = sandbox.path(QStringLiteral("flag"));
    StandInConverter standIn(sandbox, "#!/bin/sh\ncase \"$(/bin/readlink -f -- \"$3\")\" in *slow*) while [ ! -e '"
                                          + QFile::encodeName(flag)
                                          + "' ]; do sleep 0.005; done ;; esac\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    writeBytes(in + QLatin1String("/slow.png"), "s");
    writeBytes(in + QLatin1String("/quick.png"), "q");
    window.addFiles(withFolder(in, {QStringLiteral("slow.png"), QStringLiteral("quick.png")}));
    window.saveBesideOriginals();
    RunProgress *bar = &window.progress();
    QMap<int, QPair<QString, double>> seen;
    connect(run, &ConversionRun::waitingShown, this, [&](int passes) {
        seen.insert(passes, {bar->text(), bar->value()});
        if (passes == 210)
            writeBytes(flag, "go");
    });

    window.start();

    QCOMPARE(seen.value(50).first, QStringLiteral("Processing: quick.png, Please wait.. 0"));
    QCOMPARE(seen.value(50).second, 100.0);
    QCOMPARE(seen.value(200).second, 105.0); // 2 files: step 5 from the value of the last start
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
}

// Abandoning the run (the window closes) with two converters at work ends both and leaves
// no temporary file.
void TestParallelRun::abandonedWhileTwoRun()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    ConversionRun *run = &window.run;
    run->setParallelJobs(2);
    const QString markers = sandbox.makeFolder(QStringLiteral("markers"));
    StandInConverter standIn(sandbox, "#!/bin/sh\nprintf 'half written' > \"$6\"\n: > '" + QFile::encodeName(markers)
                                          + "'/$PPID\nexec sleep 60\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    for (const char *name : {"a.png", "b.png", "c.png"})
        writeBytes(in + QLatin1Char('/') + QLatin1String(name), name);
    writeBytes(out + QLatin1String("/b.png"), "older output");
    window.addFiles(withFolder(in, {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")}));
    window.saveInto(out);

    QFileSystemWatcher watcher({markers});
    QList<HeldFile> temporary;
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [&] {
        if (entries(markers).size() != 2 || !temporary.isEmpty())
            return;
        temporary = heldFiles(run->temporaryFiles());
        window.run.abandon();
    });

    window.start();

    QCOMPARE(temporary.size(), 2);
    for (const HeldFile &file : temporary) {
        QVERIFY2(file.inode != 0, qPrintable(file.path));
        QVERIFY2(!stillReachable(file), qPrintable(file.path));
    }
    QCOMPARE(entries(out), QStringList{QStringLiteral("b.png")});
    QCOMPARE(readBytes(out + QLatin1String("/b.png")), QByteArray("older output"));
    QCOMPARE(entries(in), QStringList({"a.png", "b.png", "c.png"}));
    QCOMPARE(entries(window.tempFolder()), QStringList());
    QVERIFY(window.messages().isEmpty());
    // The markers are named after the two converters.
    for (const QString &pid : entries(markers))
        QVERIFY2(processGone(pid.toLongLong()), qPrintable(pid));
}

void TestParallelRun::jobsAndThreadLimit_data()
{
    QTest::addColumn<QByteArray>("jobs");        // VITRELLO_JOBS; null: not set
    QTest::addColumn<QByteArray>("userLimit");   // MAGICK_THREAD_LIMIT set by the user; null: not set
    QTest::addColumn<int>("expectedJobs");
    QTest::addColumn<QString>("expectedLimit");  // as the converters see it

    const int cores = qMax(1, QThread::idealThreadCount());
    const QString perCoreLimit = cores > 1 ? QStringLiteral("1") : QStringLiteral("<unset>");
    const QByteArray unset;
    QTest::newRow("not set") << unset << unset << cores << perCoreLimit;
    QTest::newRow("3") << QByteArray("3") << unset << 3 << QStringLiteral("1");
    QTest::newRow("10") << QByteArray("10") << unset << 10 << QStringLiteral("1");
    QTest::newRow("1") << QByteArray("1") << unset << 1 << QStringLiteral("<unset>");
    QTest::newRow("010 is ten") << QByteArray("010") << unset << 10 << QStringLiteral("1");
    for (const char *notAWholeNumber : {"", "0", "-2", "2.5", "0x3", "3 jobs", "many", "99999999999"})
        QTest::addRow("\"%s\"", notAWholeNumber) << QByteArray(notAWholeNumber) << unset << cores << perCoreLimit;
    QTest::newRow("user's limit, 3 jobs") << QByteArray("3") << QByteArray("4") << 3 << QStringLiteral("4");
    QTest::newRow("user's limit, 1 job") << QByteArray("1") << QByteArray("4") << 1 << QStringLiteral("4");
}

// VITRELLO_JOBS sets how many converters run at once when it is a whole number of at least 1,
// else there is one per core. Several at once run with one thread each, unless the user has
// set their thread limit; one alone keeps the converter's own choice.
void TestParallelRun::jobsAndThreadLimit()
{
    QFETCH(QByteArray, jobs);
    QFETCH(QByteArray, userLimit);
    QFETCH(int, expectedJobs);
    QFETCH(QString, expectedLimit);

    Sandbox sandbox;
    RunModels window(sandbox);
    ConversionRun *run = &window.run;
    run->setParallelJobs(0); // what the program does: no number of its own
    run->setPassInterval(1);
    const QString log = sandbox.path(QStringLiteral("limits"));
    // Every converter waits at the gate until the test opens it: a FIFO, whose opening for
    // reading blocks until a writer has it open too.
    const QString gate = sandbox.path(QStringLiteral("gate"));
    QVERIFY(::mkfifo(QFile::encodeName(gate).constData(), 0600) == 0);
    StandInConverter standIn(sandbox, "#!/bin/sh\necho \"${MAGICK_THREAD_LIMIT-<unset>}\" >> '" + QFile::encodeName(log)
                                          + "'\n: < '" + QFile::encodeName(gate) + "'\nexec /bin/cp \"$3\" \"$6\"\n");
    ScopedEnv jobsVariable(ConversionRun::JobsVariable, jobs);
    ScopedEnv limitVariable("MAGICK_THREAD_LIMIT", userLimit);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        names.append(QStringLiteral("f%1.png").arg(i));
        writeBytes(in + QLatin1Char('/') + names.last(), names.last().toUtf8());
    }
    window.addFiles(withFolder(in, names));
    window.saveBesideOriginals();
    int atOnce = 0;
    QFile opened(gate);
    // The first pass comes once all converters the run allows have started.
    connect(run, &ConversionRun::waitingShown, this, [&] {
        if (opened.isOpen())
            return;
        atOnce = int(run->temporaryFiles().size());
        QVERIFY(opened.open(QIODevice::ReadWrite)); // read and write: does not wait for a reader
    });

    window.start();

    QCOMPARE(run->parallelJobs(), expectedJobs);
    QCOMPARE(atOnce, qMin(expectedJobs, int(names.size())));
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(logLines(log), QStringList(names.size(), expectedLimit));
    for (const QString &name : names)
        QCOMPARE(readBytes(in + QLatin1Char('/') + QString(name).replace(QLatin1String(".png"), QLatin1String("_tr.png"))),
                 name.toUtf8());
}

void TestParallelRun::ownNamesAreHiddenAndUnique_data()
{
    QTest::addColumn<bool>("named"); // as on a file system that cannot make files without a name

    QTest::newRow("without a name") << false;
    QTest::newRow("named") << true;
}

// The temporary outputs the converters write lie in the output folder, and two converters at
// work never share one. Where the file system allows, they have no name while they are
// written, so nothing of them shows in the folder; else their names are hidden and keep the
// output's extension, also for pictures whose names have no extension.
void TestParallelRun::ownNamesAreHiddenAndUnique()
{
    QFETCH(bool, named);

    Sandbox sandbox;
    ScopedEnv namedOutputs(JobFolder::NamedOutputVariable, named ? QByteArray("1") : QByteArray());
    RunModels window(sandbox);
    window.run.setParallelJobs(2);
    const QString log = sandbox.path(QStringLiteral("log"));
    const QString seen = sandbox.path(QStringLiteral("seen"));
    StandInConverter standIn(sandbox, "#!/bin/sh\nt=$(/bin/readlink -f -- \"$6\")\necho \"$t\" >> '"
                                          + QFile::encodeName(log) + "'\n/bin/ls -A \"${t%/*}\" >> '"
                                          + QFile::encodeName(seen) + "'\nsleep 0.2\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QStringList names = {QStringLiteral("photo"), QStringLiteral("scan"), QStringLiteral("a.png"),
                               QStringLiteral(".hidden")};
    for (const QString &name : names)
        writeBytes(in + QLatin1Char('/') + name, name.toUtf8());
    window.addFiles(withFolder(in, names));
    window.saveInto(out);

    window.start();

    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    const QStringList written = logLines(log);
    QCOMPARE(written.size(), names.size());
    QStringList own;
    for (const QString &path : written) {
        QCOMPARE(QFileInfo(path).path(), QFileInfo(out).canonicalFilePath());
        own.append(QFileInfo(path).fileName());
    }
    for (const QString &name : std::as_const(own))
        QCOMPARE(own.count(name), 1);
    // What the folder showed while the converters wrote.
    QStringList shown = logLines(seen);
    shown.removeDuplicates();
    if (named) {
        for (const QString &name : std::as_const(own))
            QVERIFY2(name.startsWith(QLatin1String(".vitrello-")), qPrintable(name));
        QCOMPARE(own.filter(QRegularExpression(QStringLiteral("^\\.vitrello-[^.]+\\.png$"))).size(), 1);
        QCOMPARE(own.filter(QRegularExpression(QStringLiteral("^\\.vitrello-[^.]+$"))).size(), 3);
    } else {
        for (const QString &name : std::as_const(shown))
            QVERIFY2(names.contains(name), qPrintable(name));
    }
    QCOMPARE(entries(out), QStringList({".hidden", "a.png", "photo", "scan"}));
    for (const QString &name : names)
        QCOMPARE(readBytes(out + QLatin1Char('/') + name), name.toUtf8());
}

void TestParallelRun::convertersStartedAhead_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("beforeListing"); // started for the files before they are listed
    QTest::newRow("the run uses them") << QStringLiteral("run") << false;
    QTest::newRow("the list is cleared") << QStringLiteral("clear") << false;
    QTest::newRow("the window closes") << QStringLiteral("abandon") << false;
    QTest::newRow("another converter is chosen") << QStringLiteral("other converter") << false;
    // As the command line does, before it walks its folders.
    QTest::newRow("before listing, the run uses them") << QStringLiteral("run") << true;
}

// Converters are started while files are listed, before the click; the run converts on exactly
// those, and none is left behind however things go on.
void TestParallelRun::convertersStartedAhead()
{
    QFETCH(QString, then);
    QFETCH(bool, beforeListing);
    Sandbox sandbox;
    const QString log = sandbox.path(QStringLiteral("converters"));
    const QByteArray record = "echo $PPID >> '" + QFile::encodeName(log) + "'\nexit 100\n";
    StandInConverter standIn(sandbox, "#!/bin/sh\n" + record);
    RunModels window(sandbox);
    window.run.setParallelJobs(2);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QStringList names;
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        names.append(QLatin1String(name));
        QVERIFY(drawImage(in + QLatin1Char('/') + names.last(), QStringLiteral("white")));
    }
    if (beforeListing) {
        window.run.prepareConvertersFor(1);
        QCOMPARE(childProcesses().size(), 1);
        window.run.prepareConvertersFor(int(names.size())); // no more than one per core
    }
    window.addFiles(withFolder(in, names));
    window.saveBesideOriginals();

    if (!beforeListing)
        window.run.prepareConverters();
    const QStringList ahead = childProcesses();
    QCOMPARE(ahead.size(), 2);
    window.run.prepareConverters(); // already there: none more
    QCOMPARE(childProcesses(), ahead);

    if (then == QLatin1String("run")) {
        window.start();
        QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
        QStringList used = logLines(log);
        used.removeDuplicates();
        used.sort();
        QCOMPARE(used, ahead);
        for (const QString &name : names) {
            const QString input = in + QLatin1Char('/') + name;
            const QString fault = transparencyFault(input, QString(input).replace(QLatin1String(".png"), QLatin1String("_tr.png")));
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    } else if (then == QLatin1String("clear")) {
        window.files.clear();
        window.run.prepareConverters();
    } else if (then == QLatin1String("abandon")) {
        window.run.abandon();
    } else {
        // The same converter under another name (beside its script) is another program to the run.
        const QString other = sandbox.path(QStringLiteral("standin/other-convert"));
        QVERIFY(QFile::link(ConverterProcess::program(), other));
        ScopedEnv otherConverter(ConverterProcess::ProgramVariable, QFile::encodeName(other));
        window.start();
        QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
        for (const QString &pid : logLines(log))
            QVERIFY2(!ahead.contains(pid), qPrintable(pid));
    }
    for (const QString &pid : ahead)
        QVERIFY2(processGone(pid.toLongLong()), qPrintable(pid));
    QVERIFY(childProcesses().isEmpty());
}

QTEST_MAIN(TestParallelRun)
#include "tst_parallelrun.moc"
