#include "services/commandline/stopsignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <pthread.h>

// A signal that asks the program to stop and comes while the program is still getting ready,
// held back until StopSignals takes over, arrives then as any other: once, with its number, at
// the next event loop.
class TestStopSignals : public QObject
{
    Q_OBJECT

private slots:
    void heldBackSignalArrives_data();
    void heldBackSignalArrives();
};

namespace {

bool pending(int signal)
{
    sigset_t set;
    sigpending(&set);
    return sigismember(&set, signal) == 1;
}

} // namespace

void TestStopSignals::heldBackSignalArrives_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("kill") << int(SIGTERM);
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("a closed session") << int(SIGHUP);
}

void TestStopSignals::heldBackSignalArrives()
{
    QFETCH(int, signal);

    StopSignals::holdBack();
    QCOMPARE(::pthread_kill(::pthread_self(), signal), 0);
    QVERIFY(pending(signal)); // held, not handled
    {
        StopSignals stopSignals;
        QSignalSpy received(&stopSignals, &StopSignals::received);
        QVERIFY(!pending(signal));
        QVERIFY(received.wait());
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), signal);
    }
    sigset_t blocked;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    QVERIFY(!sigismember(&blocked, signal));
}

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"
