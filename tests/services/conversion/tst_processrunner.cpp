/*
 * Tests ProcessRunner, which runs a program and reports through its finished and passed signals
 * and its succeeded(), failure() and passes() accessors. Each test makes a runner and attaches
 * QSignalSpy objects before calling start, so no early signal is missed. It then waits on a spy
 * and checks the outcome. The failures table pairs shell scripts with the failure text expected
 * from their error output, exit code or crash.
 */
#include "services/conversion/processrunner.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestProcessRunner : public QObject
{
    Q_OBJECT

private slots:
    void endIsNoticedWithoutAPass();
    void failures_data();
    void failures();
    void failedStart_data();
    void failedStart();
    void killEndsAtOnce();
};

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
}

void TestProcessRunner::failures_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("failure");

    // The expected failure is the first non-blank line of the error output, trimmed of its
    // surrounding spaces; the second line is dropped.
    QTest::newRow("first line of the error output")
        << "printf '\\n  convert: no decode delegate  \\nsecond line\\n' >&2; exit 1"
        << "convert: no decode delegate";
    QTest::newRow("silent non-zero exit") << "exit 3" << "the converter ended with the code 3";
    // $$ is the shell's own process id, so the shell kills itself with SIGSEGV and the failure
    // ends with its error output line.
    QTest::newRow("crash") << "echo 'about to fail' >&2; kill -SEGV $$"
                           << "the converter stopped unexpectedly: about to fail";
    // Error output alone does not fail a run that exits with 0: failure stays empty and succeeded
    // is true.
    QTest::newRow("success with chatter") << "echo 'warning only' >&2; exit 0" << "";
}

void TestProcessRunner::failures()
{
    QFETCH(QString, script);
    QFETCH(QString, failure);

    ProcessRunner runner;
    QSignalSpy finished(&runner, &ProcessRunner::finished);
    runner.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    QVERIFY(finished.wait());
    QCOMPARE(runner.failure(), failure);
    QCOMPARE(runner.succeeded(), failure.isEmpty());
    // Whatever the outcome, finished is emitted exactly once.
    QCOMPARE(finished.count(), 1);
}

// A program that is missing or may not be run fails with a reason, once, on the next turn.
void TestProcessRunner::failedStart_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << false;
    // The file is written without execute permission, so starting it must fail.
    QTest::newRow("not executable") << true;
}

void TestProcessRunner::failedStart()
{
    QFETCH(bool, exists);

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
    QVERIFY(!runner.succeeded());
    QVERIFY(runner.failure().startsWith(QLatin1String("the converter could not be started")));
    QCOMPARE(passed.count(), 0);
    QCOMPARE(finished.count(), 1);
}

void TestProcessRunner::killEndsAtOnce()
{
    ProcessRunner runner;
    // With a 1 ms interval, passed fires soon, proving the process is running before kill.
    runner.setPassInterval(1);
    QSignalSpy finished(&runner, &ProcessRunner::finished);
    QSignalSpy passed(&runner, &ProcessRunner::passed);
    runner.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    QVERIFY(passed.wait());
    runner.kill();
    // After kill, finished must not arrive, so this 200 ms wait must time out.
    QVERIFY(!finished.wait(200));
    QCOMPARE(finished.count(), 0);
}

QTEST_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
