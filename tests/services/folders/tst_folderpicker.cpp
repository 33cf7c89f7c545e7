/*
 * Tests the free function pickFolder against ScriptedDialogs. The scripted folder answer comes
 * back with trailing slashes dropped, except that the root stays "/", and an empty answer, as on
 * cancel, gives an empty string. Every call must raise exactly one folder dialog with the given
 * title and start folder. When the start folder is empty, missing or a file, the dialog is
 * expected to open at the sandbox's home folder.
 */
#include "services/folders/folderpicker.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QtTest>

class TestFolderPicker : public QObject
{
    Q_OBJECT

private slots:
    void pickFolder_data();
    void pickFolder();
    void opensAtHomeWithoutFolder_data();
    void opensAtHomeWithoutFolder();
};

void TestFolderPicker::pickFolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");

    QTest::newRow("folder") << "/home/me/Pictures" << "/home/me/Pictures";
    QTest::newRow("trailing slash") << "/home/me/Pictures/" << "/home/me/Pictures";
    QTest::newRow("root") << "/" << "/";
    // Repeated slashes at the root collapse to a single "/", where a plain trailing slash would be
    // dropped.
    QTest::newRow("root doubled") << "//" << "/";
    QTest::newRow("cancelled") << "" << "";
}

void TestFolderPicker::pickFolder()
{
    QFETCH(QString, answer);
    QFETCH(QString, result);
    ScriptedDialogs dialogs;
    // The one queued answer is what the scripted folder dialog returns.
    dialogs.folderAnswers << answer;
    QCOMPARE(::pickFolder(dialogs, QStringLiteral("Please select folder:"), QStringLiteral("/tmp")),
             result);
    const QList<ScriptedDialogs::Call> calls = dialogs.callsOf(QStringLiteral("folder"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().title, QStringLiteral("Please select folder:"));
    QCOMPARE(calls.first().initial, QStringLiteral("/tmp"));
}

void TestFolderPicker::opensAtHomeWithoutFolder_data()
{
    QTest::addColumn<QString>("initial");
    QTest::newRow("none") << "";
    QTest::newRow("missing") << "/no/such/folder";
    QTest::newRow("a file") << "file";
}

void TestFolderPicker::opensAtHomeWithoutFolder()
{
    QFETCH(QString, initial);
    Sandbox sandbox;
    if (initial == QLatin1String("file"))
        initial = sandbox.writeFile(QStringLiteral("file"));
    ScriptedDialogs dialogs;
    // No answer is queued here, so the result is expected to be empty.
    QCOMPARE(::pickFolder(dialogs, QStringLiteral("Save images to this folder"), initial), QString());
    // The start folder was not usable, so the dialog must have been given the home folder inside
    // the sandbox instead.
    QCOMPARE(dialogs.callsOf(QStringLiteral("folder")).first().initial, sandbox.path(QStringLiteral("home")));
}

QTEST_GUILESS_MAIN(TestFolderPicker)
#include "tst_folderpicker.moc"
