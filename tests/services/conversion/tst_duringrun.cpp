#include "conversiontestkit.h"

#include "core/steperror.h"
#include "services/conversion/conversionrun.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace ConversionTestKit;

// While a run converts: what the progress shows, the run flag and the busy state, entries
// added meanwhile, and abandoning the run.
class TestDuringRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void progressWithSlowConverter_data();
    void progressWithSlowConverter();
    void runFlagAndBusyState();
    void abandonedMidRun();
    void stoppedWhileABoxIsOpen();
    void entriesAddedDuringRunWait();
    void listChangedDuringRun_data();
    void listChangedDuringRun();
};

void TestDuringRun::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

// A stand-in converter that takes long on one file: the bar shares out the files as they
// start, shows the note from pass 50 on, creeps by the formulas, and is reset at the end.
void TestDuringRun::progressWithSlowConverter_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("slow");
    QTest::addColumn<QList<double>>("creep"); // at passes 50, 200 and 350

    QTest::newRow("1 file") << 1 << 1 << QList<double>{100, 110, 120};
    QTest::newRow("3 files, second slow") << 3 << 2 << QList<double>{67, 70, 73};
    QTest::newRow("20 files, first slow") << 20 << 1 << QList<double>{5, 5, 5};
}

void TestDuringRun::progressWithSlowConverter()
{
    QFETCH(int, files);
    QFETCH(int, slow);
    QFETCH(QList<double>, creep);

    Sandbox sandbox;
    RunModels window(sandbox);
    const QString flag = sandbox.path(QStringLiteral("flag"));
    StandInConverter standIn(sandbox, "#!/bin/sh\ncase \"$(/bin/readlink -f -- \"$3\")\" in *slow*) while [ ! -e '" + QFile::encodeName(flag)
                                          + "' ]; do sleep 0.005; done ;; esac\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QStringList listed;
    for (int i = 1; i <= files; ++i) {
        const QString name = i == slow ? QStringLiteral("slow.png") : QStringLiteral("f%1.png").arg(i);
        listed.append(in + QLatin1Char('/') + name);
        writeBytes(listed.last(), "image");
    }
    window.addFiles(listed);
    window.saveBesideOriginals();
    ConversionRun *run = &window.run;
    run->setPassInterval(1);
    RunProgress *bar = &window.progress();

    QList<QPair<QString, double>> atStart;
    connect(run, &ConversionRun::fileStarted, this, [&] { atStart.append({bar->text(), bar->value()}); });
    QMap<int, QPair<QString, double>> slowPasses;
    connect(run, &ConversionRun::waitingShown, this, [&](int passes) {
        if (!bar->text().startsWith(QLatin1String("Processing: slow.png")))
            return;
        slowPasses.insert(passes, {bar->text(), bar->value()});
        if (passes == 360)
            writeBytes(flag, "go");
    });

    window.start();

    QCOMPARE(atStart.size(), files);
    for (int i = 1; i <= files; ++i) {
        QCOMPARE(atStart.at(i - 1).first, QLatin1String("Processing: ") + QFileInfo(listed.at(i - 1)).fileName());
        QCOMPARE(atStart.at(i - 1).second, double(i) / files * 100.0);
    }
    QCOMPARE(slowPasses.value(49).first, QStringLiteral("Processing: slow.png"));
    QCOMPARE(slowPasses.value(50).first, QStringLiteral("Processing: slow.png, Please wait.. 0"));
    QCOMPARE(slowPasses.value(360).first, QStringLiteral("Processing: slow.png, Please wait.. 310"));
    QCOMPARE(slowPasses.value(50).second, creep.at(0));
    QCOMPARE(slowPasses.value(200).second, creep.at(1));
    QCOMPARE(slowPasses.value(350).second, creep.at(2));
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(bar->value(), 0.0);
    QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
}

// During a run: the flag is set, the state is busy, a second start does nothing. The flag
// stays until "Done." is closed; afterwards a start begins a new run.
void TestDuringRun::runFlagAndBusyState()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    QVERIFY(drawImage(in + QLatin1String("/b.png"), QStringLiteral("white")));
    window.addFiles(withFolder(in, {QStringLiteral("a.png"), QStringLiteral("b.png")}));
    window.saveBesideOriginals();
    ConversionRun *run = &window.run;

    int started = 0;
    connect(run, &ConversionRun::fileStarted, this, [&](int position) {
        ++started;
        QVERIFY(run->isRunning());
        QVERIFY(window.busy.isBusy());
        if (position == 1)
            window.run.start(); // ignored
    });
    bool runningDuringDone = false;
    bool busyDuringDone = true;
    window.dialogs.onMessage = [&](const ScriptedDialogs::Call &) {
        runningDuringDone = run->isRunning();
        busyDuringDone = window.busy.isBusy();
    };

    window.start();
    QCOMPARE(started, 2);
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QVERIFY(runningDuringDone);
    QVERIFY(!busyDuringDone);
    QVERIFY(!run->isRunning());

    window.dialogs.onMessage = nullptr;
    window.start();
    QCOMPARE(started, 4);
    QCOMPARE(window.messages().size(), 2);
}

// Abandoning the run (the window closes) while a converter works: the converter is killed,
// its half-written temporary file goes, older outputs stay, and no "Done." follows.
void TestDuringRun::abandonedMidRun()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    MidFileStop stop(sandbox);
    window.addFiles(stop.inputs());
    window.saveBesideOriginals();
    stop.stopWhenConverting(window.run, [&] { window.run.abandon(); });

    window.start();

    stop.verify(window.run, window.messages(), window.tempFolder());
}

// Stopped while a box of the run is open (a step of the next file failed): the converter at
// work is stopped, the file whose step failed is not started, and the run ends once with
// "Stopped." and nothing written.
void TestDuringRun::stoppedWhileABoxIsOpen()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    // With two converters the second file is prepared while the first one works.
    window.run.setParallelJobs(2);
    StandInConverter standIn(sandbox, "#!/bin/sh\nprintf 'half written' > \"$6\"\nexec sleep 60\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QStringList names = {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")};
    for (const QString &name : names)
        writeBytes(in + QLatin1Char('/') + name, name.toUtf8());
    window.addFiles(withFolder(in, names));
    window.saveBesideOriginals();
    // Emptied behind the run's back, the list fails the share of the next file with a box.
    connect(&window.run, &ConversionRun::fileStarted, this, [&](int position) {
        if (position == 1)
            window.files.clear();
    });
    int startedWhileOpen = -1;
    window.dialogs.onMessage = [&](const ScriptedDialogs::Call &call) {
        if (call.icon != Dialogs::Icon::Warning)
            return;
        window.run.stop();
        startedWhileOpen = window.run.temporaryFiles().size();
    };
    QSignalSpy started(&window.run, &ConversionRun::fileStarted);
    QSignalSpy ended(&window.run, &ConversionRun::ended);

    window.start();

    QCOMPARE(started.size(), 1);
    QCOMPARE(startedWhileOpen, 0);
    QCOMPARE(ended.size(), 1);
    const QStringList boxes = window.dialogs.messages();
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.first().startsWith(QLatin1String("Division by zero")), qPrintable(boxes.first()));
    QCOMPARE(boxes.last(), QStringLiteral("Stopped.\n\nNo file was converted.\n3 files were not converted because the "
                                          "run was stopped; nothing was written for them."));
    QVERIFY(window.run.result().stopped);
    QCOMPARE(entries(in), names);
    QCOMPARE(entries(window.tempFolder()), QStringList());
    QVERIFY(!window.run.isRunning());
    QVERIFY(!window.busy.isBusy());
}

// Entries added while the run works are not converted in that run, and the bar's share then
// counts them, so it no longer reaches 100.
void TestDuringRun::entriesAddedDuringRunWait()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    StandInConverter standIn(sandbox, "#!/bin/sh\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    for (const char *name : {"a.png", "b.png", "c.png"})
        writeBytes(in + QLatin1Char('/') + QLatin1String(name), name);
    window.addFiles(withFolder(in, {QStringLiteral("a.png"), QStringLiteral("b.png")}));
    window.saveBesideOriginals();
    ConversionRun *run = &window.run;
    QList<double> values;
    connect(run, &ConversionRun::fileStarted, this, [&](int position) {
        values.append(window.progress().value());
        if (position == 1)
            window.addFiles({in + QLatin1String("/c.png")});
    });

    window.start();

    QCOMPARE(values, QList<double>({50.0, 2.0 / 3.0 * 100.0}));
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.png", "b_tr.png", "c.png"}));
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
}

void TestDuringRun::listChangedDuringRun_data()
{
    QTest::addColumn<QString>("change"); // made while the first file converts

    QTest::newRow("second and fourth exchanged") << "exchange 1 3";
    QTest::newRow("last dragged to the top") << "exchange 3 0";
    // The window refuses removal during a run; the list itself does not.
    QTest::newRow("second removed") << "remove 1";
}

// The run converts the list as it was when it started: entries dragged or removed meanwhile
// are each converted once, into their own result, and none is left out.
void TestDuringRun::listChangedDuringRun()
{
    QFETCH(QString, change);

    Sandbox sandbox;
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QStringList names = {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.gif"),
                               QStringLiteral("d.png")};
    const QStringList patches = {QStringLiteral("#123456"), QStringLiteral("#654321"), QStringLiteral("#a05020"),
                                 QStringLiteral("#30c030")};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(drawImage(in + QLatin1Char('/') + names.at(i), QStringLiteral("white"), patches.at(i)));
    const QStringList listed = withFolder(in, names);
    window.addFiles(listed);
    window.saveBesideOriginals();
    QStringList started;
    connect(&window.run, &ConversionRun::fileStarted, this, [&](int position, const QString &input) {
        started.append(input);
        if (position != 1)
            return;
        const QStringList words = change.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("exchange"))
            window.files.exchange(words.at(1).toInt(), words.at(2).toInt());
        else
            window.files.removeAt(words.at(1).toInt());
    });

    window.start();

    QCOMPARE(started, listed);
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    const QList<ConversionBatch::Converted> converted = window.run.convertedFiles();
    QCOMPARE(converted.size(), listed.size());
    for (int i = 0; i < listed.size(); ++i) {
        QCOMPARE(converted.at(i).input, listed.at(i));
        QCOMPARE(transparencyFault(listed.at(i), converted.at(i).output), QString());
    }
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.png", "b_tr.png", "c.gif", "c_tr.gif", "d.png",
                                       "d_tr.png"}));
}

QTEST_MAIN(TestDuringRun)
#include "tst_duringrun.moc"
