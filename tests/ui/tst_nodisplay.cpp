#include "support/sandbox.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

// The program started where there is no display: instead of Qt's message about platform
// plugins it says how to get a display, and ends with code 2 before it touches anything.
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

    QTest::newRow("nothing set") << QStringList();
    QTest::newRow("empty display variables") << QStringList({"DISPLAY=", "WAYLAND_DISPLAY="});
    QTest::newRow("X11 platform chosen") << QStringList({"QT_QPA_PLATFORM=xcb"});
    QTest::newRow("Wayland platform chosen") << QStringList({"QT_QPA_PLATFORM=wayland"});
}

void TestNoDisplay::saysHowToGetADisplay()
{
    QFETCH(QStringList, settings);

    Sandbox sandbox;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    for (const QString &setting : settings)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(sandbox.path());
    program.start(m_program, QStringList());
    QVERIFY(program.waitForFinished(30000));

    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QVERIFY2(errors.startsWith(QLatin1String("vitrello: no display found")), qPrintable(errors));
    for (const char *hint : {"DISPLAY", "WAYLAND_DISPLAY", "xvfb-run"})
        QVERIFY2(errors.contains(QLatin1String(hint)), qPrintable(errors));
    QVERIFY2(!errors.contains(QLatin1String("plugin")), qPrintable(errors));
    // Nothing of the user's was written: no settings file, nothing in the working folder.
    QCOMPARE(QDir(sandbox.configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(sandbox.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"app", "config", "home"}));
}

QTEST_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
