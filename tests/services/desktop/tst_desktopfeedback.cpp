/*
 * Tests run the desktop feedback against a bus that each test starts afresh and read back, as
 * text, the messages dbus-monitor prints. init starts the daemon, takes its address from its first
 * output line and attaches the monitor; cleanup kills both. Each test connects to that address
 * under a new connection name, drives a DesktopFeedback, then reads the monitor's output into
 * m_seen until a known string shows up and checks what it holds. Tests must send only after init
 * has seen NameAcquired, or early messages could pass unrecorded.
 */
#include "services/desktop/desktopfeedback.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// The desktop feedback against a private session bus of its own, watched by dbus-monitor: what
// a task bar and a notification server would receive.
class TestDesktopFeedback : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void progressShowsOnTheTaskBarEntry();
    void endNotifiesOnlyWhenTheWindowIsNotActive_data();
    void endNotifiesOnlyWhenTheWindowIsNotActive();
    void noBusSendsNothingAndNeverWaits();

private:
    // Everything the monitor has seen, once it has seen this text.
    QString monitorOutputWith(const QString &text);
    ConversionRun::Result result(int converted, int failed, int total, bool stopped) const;

    QProcess m_daemon;
    QProcess m_monitor;
    QString m_address;
    QString m_seen;
    int m_connections = 0;
};

void TestDesktopFeedback::init()
{
    // Without either tool every test is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dbus-monitor")).isEmpty())
        QSKIP("dbus-daemon and dbus-monitor are needed (Debian: dbus-daemon, dbus-bin)");
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QVERIFY(m_daemon.waitForStarted());
    // With --print-address the daemon writes its address as one line; output can arrive in pieces,
    // so reading waits for a whole line.
    while (!m_daemon.canReadLine())
        QVERIFY(m_daemon.waitForReadyRead());
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());

    // Cleared so output from an earlier test's monitor cannot satisfy a search in this one.
    m_seen.clear();
    // Merging stderr into the read output puts monitor errors in m_seen too, where the QVERIFY2
    // messages print them.
    m_monitor.setProcessChannelMode(QProcess::MergedChannels);
    m_monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--address"), m_address});
    QVERIFY(m_monitor.waitForStarted());
    // The monitor is listening once the bus has given it its name.
    QVERIFY(!monitorOutputWith(QStringLiteral("NameAcquired")).isEmpty());
}

void TestDesktopFeedback::cleanup()
{
    // Both processes are killed and waited for, so the next init starts with fresh ones and no
    // leftover output.
    for (QProcess *process : {&m_monitor, &m_daemon}) {
        process->kill();
        process->waitForFinished();
    }
}

QString TestDesktopFeedback::monitorOutputWith(const QString &text)
{
    // Output accumulates across calls; an empty result means ten seconds passed with nothing new,
    // and m_seen still holds everything read so far.
    while (!m_seen.contains(text)) {
        if (!m_monitor.waitForReadyRead(10000))
            return QString();
        m_seen += QString::fromUtf8(m_monitor.readAll());
    }
    return m_seen;
}

// Only the list lengths, total and stopped flag are set; the entries are default-constructed.
ConversionRun::Result TestDesktopFeedback::result(int converted, int failed, int total, bool stopped) const
{
    ConversionRun::Result result;
    for (int i = 0; i < converted; ++i)
        result.converted.append(ConversionBatch::Converted{});
    for (int i = 0; i < failed; ++i)
        result.failed.append(ConversionBatch::Failure{});
    result.total = total;
    result.stopped = stopped;
    return result;
}

void TestDesktopFeedback::progressShowsOnTheTaskBarEntry()
{
    // connectToBus with a name already in use hands back that existing connection, so the counter
    // gives each test a name of its own.
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, QString::number(++m_connections));
    QVERIFY(bus.isConnected());
    DesktopFeedback feedback(bus);
    feedback.showProgress(0.25);
    feedback.showProgress(0.251); // the same whole percentage: not sent again
    feedback.showProgress(0.5);

    // Reading up to the last value sent guarantees that the earlier updates are already in m_seen.
    const QString seen = monitorOutputWith(QStringLiteral("double 0.5"));
    QVERIFY2(!seen.isEmpty(), qPrintable(m_seen));
    // Two updates, for 0.25 and 0.5: 0.251 is still 25 percent, so it is not sent.
    QCOMPARE(seen.count(QStringLiteral("interface=com.canonical.Unity.LauncherEntry; member=Update")), 2);
    QVERIFY(seen.contains(QStringLiteral("string \"application://vitrello.desktop\"")));
    QVERIFY(seen.contains(QStringLiteral("double 0.25")));
    // The spacing is the layout dbus-monitor uses for a dictionary entry's key and variant.
    QVERIFY(seen.contains(QStringLiteral("string \"progress-visible\"\n         variant             boolean true")));
}

void TestDesktopFeedback::endNotifiesOnlyWhenTheWindowIsNotActive_data()
{
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");

    QTest::newRow("elsewhere") << false << 3 << 0 << false << "Done." << "3 files converted.";
    QTest::newRow("elsewhere, failures") << false << 1 << 2 << false << "Done." << "1 file converted, 2 files failed.";
    // With a total of 5, one converted and none failed leaves 5 - 1 - 0 = 4 files untouched.
    QTest::newRow("elsewhere, stopped") << false << 1 << 0 << true << "Stopped."
                                        << "1 file converted, 4 files left alone.";
    QTest::newRow("looking at the window") << true << 3 << 0 << false << QString() << QString();
}

void TestDesktopFeedback::endNotifiesOnlyWhenTheWindowIsNotActive()
{
    QFETCH(bool, windowActive);
    QFETCH(int, converted);
    QFETCH(int, failed);
    QFETCH(bool, stopped);
    QFETCH(QString, summary);
    QFETCH(QString, body);

    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, QString::number(++m_connections));
    DesktopFeedback feedback(bus);
    feedback.showProgress(0.4);
    feedback.runEnded(result(converted, failed, 5, stopped), windowActive);
    // A last signal after the end marks how far the monitor must read.
    QDBusConnection(bus).send(QDBusMessage::createSignal(QStringLiteral("/test"), QStringLiteral("test.End"),
                                                         QStringLiteral("Mark")));

    const QString seen = monitorOutputWith(QStringLiteral("member=Mark"));
    QVERIFY2(!seen.isEmpty(), qPrintable(m_seen));
    // The task bar entry drops the progress either way.
    QVERIFY(seen.contains(QStringLiteral("string \"progress-visible\"\n         variant             boolean false")));
    // A notification counts as sent only if both a call to the notification service and a Notify
    // member appear.
    const bool notified = seen.contains(QStringLiteral(
        "destination=org.freedesktop.Notifications serial=")) && seen.contains(QStringLiteral("member=Notify"));
    QCOMPARE(notified, !windowActive);
    if (notified) {
        QVERIFY2(seen.contains(QStringLiteral("string \"%1\"").arg(summary)), qPrintable(seen));
        QVERIFY2(seen.contains(QStringLiteral("string \"%1\"").arg(body)), qPrintable(seen));
        QVERIFY(seen.contains(QStringLiteral("string \"Vitrello\"")));
    }
}

// Without a session bus (none at all, or one whose daemon has died), the run's end and its
// progress send nothing and return at once.
void TestDesktopFeedback::noBusSendsNothingAndNeverWaits()
{
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, QString::number(++m_connections));
    QVERIFY(bus.isConnected());
    // The connection was made while the daemon was alive, so it stands for a bus whose daemon
    // died.
    m_daemon.kill();
    QVERIFY(m_daemon.waitForFinished());
    // The monitor exits once its bus is gone; waiting for that lets the loop below run with no
    // daemon present.
    QSignalSpy gone(&m_monitor, &QProcess::finished);
    QVERIFY(gone.wait());

    // The second connection points at a path with no socket, so it never connects: the no-bus
    // case.
    for (const QDBusConnection &absent :
         {bus, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"))}) {
        DesktopFeedback feedback(absent);
        feedback.showProgress(0.5);
        feedback.runEnded(result(1, 0, 1, false), false);
    }
}

QTEST_GUILESS_MAIN(TestDesktopFeedback)
#include "tst_desktopfeedback.moc"
