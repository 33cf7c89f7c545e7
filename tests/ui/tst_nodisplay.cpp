#include "support/sandbox.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

// The program started where there is no display, or where the display named cannot be
// reached: instead of Qt's message about platform plugins (or its abort) it says how to get a
// display and how to convert without one, names the paths it was given and did not open, and
// ends with code 1 before it touches anything.
class TestNoDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saysHowToGetADisplay_data();
    void saysHowToGetADisplay();

private:
    QString m_program;
};

namespace {

// A display number that no X server answers on: no socket in the X folder, none abstract.
QString unusedDisplay()
{
    const QByteArray sockets = [] {
        QFile table(QStringLiteral("/proc/net/unix"));
        return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    }();
    for (int number = 99; number < 1000; ++number) {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(number);
        if (!QFileInfo::exists(QString::fromLatin1(socket)) && !sockets.contains("@" + socket + "\n"))
            return QLatin1Char(':') + QString::number(number);
    }
    return QString();
}

} // namespace

void TestNoDisplay::initTestCase()
{
    const QString buildFolder = qEnvironmentVariable("VITRELLO_BINARY_DIR");
    if (buildFolder.isEmpty())
        QSKIP("VITRELLO_BINARY_DIR (the build folder) is not set; run this test through ctest.");
    m_program = buildFolder + QLatin1String("/vitrello");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
}

void TestNoDisplay::saysHowToGetADisplay_data()
{
    QTest::addColumn<QStringList>("settings"); // NAME=value; the display variables are unset otherwise
    QTest::addColumn<QStringList>("paths");    // given to the program
    QTest::addColumn<QString>("reason");       // in the message

    const QString display = unusedDisplay();
    const QStringList none;
    const QStringList twoFiles = {QStringLiteral("a.png"), QStringLiteral("in/b c.png")};
    QTest::newRow("nothing set") << none << none << "DISPLAY";
    QTest::newRow("empty display variables") << QStringList({"DISPLAY=", "WAYLAND_DISPLAY="}) << none << "DISPLAY";
    QTest::newRow("X11 platform chosen") << QStringList({"QT_QPA_PLATFORM=xcb"}) << none << "WAYLAND_DISPLAY";
    QTest::newRow("Wayland platform chosen, with files")
        << QStringList({"QT_QPA_PLATFORM=wayland"}) << twoFiles << "WAYLAND_DISPLAY";
    QTest::newRow("a display nobody answers on") << QStringList({"DISPLAY=" + display}) << none << display;
    QTest::newRow("a display nobody answers on, with files")
        << QStringList({"DISPLAY=" + display}) << twoFiles << display;
    QTest::newRow("a display nobody answers on, X11 platform chosen")
        << QStringList({"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}) << twoFiles << display;
}

void TestNoDisplay::saysHowToGetADisplay()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, paths);
    QFETCH(QString, reason);

    Sandbox sandbox;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    for (const QString &setting : settings)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(sandbox.path());
    program.start(m_program, paths);
    QVERIFY(program.waitForFinished(30000));

    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QVERIFY2(errors.startsWith(QLatin1String("vitrello: no display found")), qPrintable(errors));
    for (const QString &hint : {reason, QStringLiteral("xvfb-run"), QStringLiteral("vitrello --convert")})
        QVERIFY2(errors.contains(hint), qPrintable(errors));
    QVERIFY2(!errors.contains(QLatin1String("plugin")), qPrintable(errors));
    // Every path given is named as not opened, each on a line of its own.
    QCOMPARE(errors.contains(QLatin1String("Not opened:")), !paths.isEmpty());
    for (const QString &path : paths)
        QVERIFY2(errors.contains(QLatin1String("\n  ") + path + QLatin1Char('\n')), qPrintable(errors));
    // Nothing of the user's was written: no settings file, nothing in the working folder.
    QCOMPARE(QDir(sandbox.configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(sandbox.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"app", "config", "home"}));
}

QTEST_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
