/*
 * Tests the main window's handling of the sample files: start-up records their paths in the
 * settings, and the load button puts them in the file list. Each test builds a sandbox with an
 * app/Samples folder, makes a Form1 around scripted dialogs, then runs startUp followed by
 * pressLoad. The second test also converts the samples shipped with the sources and checks the
 * files on the sandbox desktop.
 */
#include "core/settings.h"
#include "services/conversion/conversionrun.h"
#include "services/samples/textscrambler.h"
#include "ui/form1.h"
#include "ui/filelistview.h"
#include "services/filelist/filelistmodel.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace TestHelpers;

namespace {

void startUp(Form1 &form)
{
    // The window's random draw always returns 1, so start-up takes the same path on every run.
    form.setRandomDraw([] { return 1; });
    form.Form_Load();
}

void pressLoad(Form1 &form)
{
    auto *button = control<QPushButton>(form, "PushButton5");
    // Checking the caption makes the test fail here if the button's name or role changes, rather
    // than clicking the wrong button.
    QCOMPARE(button->text(), QStringLiteral("Load Sample/Example Files"));
    button->click();
}

} // namespace

// The window's part in the sample files: its start-up records them and its button loads them
// into its list. What is recorded and loaded in each case is tested with the sample files alone
// in tests/services/samples.
class TestForm1Samples : public QObject
{
    Q_OBJECT

private slots:
    void startUpRecordsAndButtonLoads_data();
    void startUpRecordsAndButtonLoads();
    void newUserConvertsTheSamples();
};

void TestForm1Samples::startUpRecordsAndButtonLoads_data()
{
    QTest::addColumn<QStringList>("files"); // in the sample folder
    QTest::addColumn<bool>("folderExists");

    QTest::newRow("three samples") << QStringList{"logo.png", "icon.gif", "badge.png"} << true;
    QTest::newRow("empty folder") << QStringList{} << true;
    // Without a Samples folder there is nothing to record or load, just as with an empty one.
    QTest::newRow("no folder") << QStringList{} << false;
}

void TestForm1Samples::startUpRecordsAndButtonLoads()
{
    QFETCH(QStringList, files);
    QFETCH(bool, folderExists);
    Sandbox sandbox;
    if (folderExists)
        sandbox.makeFolder(QStringLiteral("app/Samples/sub folder"));
    for (const QString &name : files)
        sandbox.writeFile(QStringLiteral("app/Samples/") + name);
    const QStringList expected = samplePaths();
    QCOMPARE(expected.size(), files.size());

    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    startUp(form);
    // Written, and empty when there is no sample file.
    const QString recorded = expected.isEmpty() ? QString()
                                                : TextScrambler::ScrambleText(expected.join(QLatin1Char('|')),
                                                                              QStringLiteral("mossgate"));
    // The snapshot holds the paths joined by '|' and scrambled with the key. Three samples give
    // one scrambled string; no samples give an empty value.
    QCOMPARE(stored(Settings::Key::Snapshot), recorded);
    QVERIFY(dialogs.messages().isEmpty());

    pressLoad(form);
    QCOMPARE(form.listView()->fileModel()->texts(), expected);
    // Pressing the button asks exactly one question and shows no message.
    QCOMPARE(dialogs.callsOf(QStringLiteral("question")).size(), 1);
    QVERIFY(dialogs.messages().isEmpty());
}

void TestForm1Samples::newUserConvertsTheSamples()
{
    // A new user starts the program, presses "Load Sample/Example Files", answers No and
    // presses "Start Converting" with every choice as it came.
    Sandbox sandbox;
    const QString samples = sandbox.makeFolder(QStringLiteral("app/Samples"));
    const QString shipped = qEnvironmentVariable("VITRELLO_SOURCE_DIR") + QLatin1String("/resources/Samples");
    // Hidden and system files are copied too, so the run sees every file in the shipped folder.
    const QStringList names = QDir(shipped).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QVERIFY(QFile::copy(shipped + QLatin1Char('/') + name, samples + QLatin1Char('/') + name));

    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    startUp(form);
    pressLoad(form);
    QCOMPARE(form.listView()->fileModel()->count(), names.size());
    // The output folder starts as the desktop folder with a trailing slash.
    QCOMPARE(control<QLineEdit>(form, "Text1")->text(), sandbox.desktopFolder() + QLatin1Char('/'));

    QSignalSpy runEnded(form.conversionRun(), &ConversionRun::finished);
    control<QPushButton>(form, "PushButton8")->click();
    // The run may take up to 300000 ms, five minutes, to signal that it has finished.
    QVERIFY(runEnded.wait(300000));
    QCOMPARE(dialogs.messages(), QStringList({QStringLiteral("Done.\n\n%1 files were converted into %2/.")
                                                  .arg(names.size())
                                                  .arg(sandbox.desktopFolder())}));
    // Each sample gives a converted file of the same name on the desktop.
    for (const QString &name : names)
        QVERIFY2(QFileInfo::exists(sandbox.desktopFolder() + QLatin1Char('/') + name), qPrintable(name));
}

QTEST_MAIN(TestForm1Samples)
#include "tst_form1samples.moc"
