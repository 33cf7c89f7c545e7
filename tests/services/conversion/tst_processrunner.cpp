#include "ui/progressbar.h"
#include "services/conversion/processrunner.h"
#include "services/conversion/waitingnote.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A command that runs until the flag file appears.
QStringList waitForFlag(const QString &flag)
{
    return {QStringLiteral("-c"), QStringLiteral("while [ ! -e \"$0\" ]; do sleep 0.005; done"), flag};
}

struct Seen
{
    QString text;
    double value;
};

} // namespace

class TestProcessRunner : public QObject
{
    Q_OBJECT

private slots:
    void creepFormulas_data();
    void creepFormulas();
    void waitingNote_data();
    void waitingNote();
    void endIsNoticedWithoutAPass();
    void failures_data();
    void failures();
    void failedStart_data();
    void failedStart();
    void killEndsAtOnce();
};

void TestProcessRunner::creepFormulas_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("cap");

    QTest::newRow("1 file, last") << 1 << 100 << 10 << 190;
    QTest::newRow("2 files") << 2 << 50 << 5 << 95;
    QTest::newRow("3 files, second") << 3 << 67 << 3 << 97;
    QTest::newRow("3 files, first") << 3 << 33 << 3 << 63;
    QTest::newRow("4 files: 2.5 to even 2") << 4 << 25 << 2 << 48;
    QTest::newRow("6 files") << 6 << 17 << 2 << 32;
    QTest::newRow("7 files") << 7 << 14 << 1 << 27;
    QTest::newRow("19 files") << 19 << 5 << 1 << 9;
    QTest::newRow("20 files: 0.5 to even 0") << 20 << 5 << 0 << 10;
    QTest::newRow("80 files: cap 1.25 + 1") << 80 << 1 << 0 << 2;
}

void TestProcessRunner::creepFormulas()
{
    QFETCH(int, files);
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, cap);
    QCOMPARE(WaitingNote::creepStep(files), step);
    QCOMPARE(WaitingNote::creepCap(files, start), cap);
    // The bar stops at the cap however long the wait.
    QCOMPARE(WaitingNote::creepValue(50 + 150 * 1000, files, start), double(step == 0 ? start : cap));
}

// The runner's passes drive the note: nothing before pass 50, then the counter, a creep at
// passes 50, 200, 350, ... and the base text again at the end.
void TestProcessRunner::waitingNote_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QList<double>>("creep"); // the value at passes 50, 200, 350 and 500

    QTest::newRow("1 file") << 1 << 100 << "Processing: a.png" << QList<double>{100, 110, 120, 130};
    QTest::newRow("3 files, second") << 3 << 67 << "Processing: b.png" << QList<double>{67, 70, 73, 76};
    QTest::newRow("20 files") << 20 << 5 << "Processing: t.png" << QList<double>{5, 5, 5, 5};
    QTest::newRow("empty base text") << 3 << 33 << "" << QList<double>{33, 36, 39, 42};
}

void TestProcessRunner::waitingNote()
{
    QFETCH(int, files);
    QFETCH(int, start);
    QFETCH(QString, base);
    QFETCH(QList<double>, creep);

    QTemporaryDir dir;
    const QString flag = dir.filePath(QStringLiteral("flag"));
    ProgressBar bar;
    bar.setRealValue(start);
    bar.setText(base);
    QMap<int, Seen> seen;

    ProcessRunner runner;
    runner.setPassInterval(1);
    connect(&runner, &ProcessRunner::passed, this, [&](int passes) {
        WaitingNote::showPass(bar, base, start, files, passes);
        seen.insert(passes, {bar.text(), bar.realValue()});
        QVERIFY(bar.value() <= 100);
        if (passes == 510)
            QFile(flag).open(QIODevice::WriteOnly);
    });
    QSignalSpy finished(&runner, &ProcessRunner::finished);
    runner.start(QStringLiteral("/bin/sh"), waitForFlag(flag));
    QVERIFY(finished.wait(60000));
    WaitingNote::showEnd(bar, base);

    QVERIFY(runner.succeeded());
    QVERIFY(seen.size() >= 510);
    QCOMPARE(seen.value(49).text, base);
    QCOMPARE(seen.value(49).value, double(start));
    const QString note = base.isEmpty() ? QString() : base + QLatin1String(", ");
    QCOMPARE(seen.value(50).text, note + QLatin1String("Please wait.. 0"));
    QCOMPARE(seen.value(51).text, note + QLatin1String("Please wait.. 1"));
    QCOMPARE(seen.value(351).text, note + QLatin1String("Please wait.. 301"));
    QCOMPARE(seen.value(50).value, creep.at(0));
    QCOMPARE(seen.value(199).value, creep.at(0));
    QCOMPARE(seen.value(200).value, creep.at(1));
    QCOMPARE(seen.value(350).value, creep.at(2));
    QCOMPARE(seen.value(500).value, creep.at(3));
    QCOMPARE(bar.text(), base.isEmpty() ? QStringLiteral("Progress Bar") : base);
    QCOMPARE(bar.realValue(), creep.at(3)); // the end leaves the value where it is
}

// The end of the program is noticed when it happens, not at the next pass: with passes of
// ten seconds, a quick program still ends within the spy's five.
void TestProcessRunner::endIsNoticedWithoutAPass()
{
    ProcessRunner runner;
    runner.setPassInterval(10000);
    QSignalSpy finished(&runner, &ProcessRunner::finished);
    runner.start(QStringLiteral("/bin/true"), {});
    QVERIFY(finished.wait(5000));
    QCOMPARE(runner.passes(), 0);
    QVERIFY(runner.succeeded());
    QCOMPARE(runner.result(), 0);
    QVERIFY(!runner.isRunning());
}

void TestProcessRunner::failures_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("failure");

    QTest::newRow("first line of the error output")
        << "printf '\\n  convert: no decode delegate  \\nsecond line\\n' >&2; exit 1" << 1
        << "convert: no decode delegate";
    QTest::newRow("silent non-zero exit") << "exit 3" << 3 << "the converter ended with the code 3";
    QTest::newRow("crash") << "echo 'about to fail' >&2; kill -SEGV $$" << -1
                           << "the converter stopped unexpectedly: about to fail";
    QTest::newRow("success with chatter") << "echo 'warning only' >&2; exit 0" << 0 << "";
}

void TestProcessRunner::failures()
{
    QFETCH(QString, script);
    QFETCH(int, result);
    QFETCH(QString, failure);

    ProcessRunner runner;
    QSignalSpy finished(&runner, &ProcessRunner::finished);
    runner.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    QVERIFY(finished.wait());
    QCOMPARE(runner.failure(), failure);
    QCOMPARE(runner.succeeded(), failure.isEmpty());
    if (result >= 0)
        QCOMPARE(runner.result(), result);
    QCOMPARE(finished.count(), 1);
}

// A program that cannot start: the result is the error number plus the offset, negative.
void TestProcessRunner::failedStart_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("number");
    QTest::newRow("missing") << false << int(ProcessRunner::FileNotFound);
    QTest::newRow("not executable") << true << int(ProcessRunner::PermissionDenied);
}

void TestProcessRunner::failedStart()
{
    QFETCH(bool, exists);
    QFETCH(int, number);

    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("convert"));
    if (exists) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    ProcessRunner runner;
    QSignalSpy finished(&runner, &ProcessRunner::finished);
    QSignalSpy passed(&runner, &ProcessRunner::passed);
    runner.start(program, {QStringLiteral("x")});
    QVERIFY(finished.wait());
    QCOMPARE(runner.result(), number - 2147221504);
    QVERIFY(runner.result() < 0);
    QVERIFY(!runner.succeeded());
    QVERIFY(runner.failure().startsWith(QLatin1String("the converter could not be started")));
    QCOMPARE(passed.count(), 0);
    QCOMPARE(finished.count(), 1);
}

void TestProcessRunner::killEndsAtOnce()
{
    ProcessRunner runner;
    runner.setPassInterval(1);
    QSignalSpy finished(&runner, &ProcessRunner::finished);
    QSignalSpy passed(&runner, &ProcessRunner::passed);
    runner.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    QVERIFY(passed.wait());
    runner.kill();
    QVERIFY(!runner.isRunning());
    QVERIFY(!finished.wait(200));
    QCOMPARE(finished.count(), 0);
}

QTEST_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
