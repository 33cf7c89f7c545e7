/*
 * Tests how sample files are recorded and loaded. SampleFiles::recordUnlessRecorded stores the
 * sample paths under the "Snapshot" setting, joined by "|" and scrambled. SampleFiles::load then
 * adds the recorded files that still exist to a FileListModel and asks one question through
 * ScriptedDialogs. Each test builds a Sandbox first, creates its sample files, and records before
 * loading, as a start-up would. SampleList lets a test inspect both the listed texts and the
 * dialog log. readSettingsFromDiskAgain makes later reads come from a fresh parse of the written
 * settings file.
 */
#include "core/appinfo.h"
#include "core/settings.h"
#include "services/filelist/filelistmodel.h"
#include "services/samples/samplefiles.h"
#include "services/samples/textscrambler.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <algorithm>

using namespace TestHelpers;

namespace {

// The exact wording the load question must show; it is compared in full, so any change to the text
// fails the test.
const QString kQuestion = QStringLiteral("Would you like this software to open the folder where these sample files "
                                         "are stored (so that you can view them before working with them)?");

QString snapshot()
{
    // "<absent>" is returned only when no Snapshot value was ever written, which tells "never
    // recorded" apart from "recorded empty" (an empty QString).
    return Settings::ReadSetting(QStringLiteral("Snapshot"), QStringLiteral("<absent>"));
}

QString scrambled(const QStringList &paths)
{
    // The value a record is expected to hold: the paths joined by "|" in list order, then
    // scrambled with the same key that firstStartRecordsThenLoads unscrambles with.
    return TextScrambler::ScrambleText(paths.join(QLatin1Char('|')), QStringLiteral("mossgate"));
}

// "Load Sample/Example Files" on the list, as the window's button runs it.
struct SampleList
{
    // Each call uses the same model and dialogs, so repeated loads on one SampleList add to one
    // list and one dialog log.
    void load() { SampleFiles::load(list, dialogs); }

    // Logs each dialog call for callsOf and messages, answers questions from yesNoAnswers, and
    // collects the URLs that load asks to open.
    ScriptedDialogs dialogs;
    FileListModel list;
};

// From here on the settings are read from a copy of the file, parsed afresh as the next start
// of the program would parse it (the store keeps what it wrote in memory otherwise).
void readSettingsFromDiskAgain(const Sandbox &sandbox)
{
    // The copy goes into its own folder, so the live settings file is left as written.
    const QString folder = sandbox.makeFolder(QStringLiteral("config-next-start"));
    // QFile::copy will not overwrite an existing file, so a copy left by an earlier call is
    // removed first.
    QFile::remove(folder + QLatin1String("/Kestrova.conf"));
    QVERIFY(QFile::copy(sandbox.settingsFile(), folder + QLatin1String("/Kestrova.conf")));
    // QSettings' user-scope native path and the XDG config variable both point at the copy, so the
    // next settings read parses that file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}

} // namespace

class TestSampleFiles : public QObject
{
    Q_OBJECT

private slots:
    void firstStartRecordsThenLoads();
    void deletedSampleIsSkipped();
    void noSampleFileRecordsAgainAtNextStart_data();
    void noSampleFileRecordsAgainAtNextStart();
    void duplicateTestIsCaseSensitive();
    void barInPaths();
    void movedProgramRecordsAgain_data();
    void movedProgramRecordsAgain();
    void neverRecordedLoadsNothing();
    void answerOpensSampleFolder_data();
    void answerOpensSampleFolder();
    void anyTextSurvivesSettingsFile_data();
    void anyTextSurvivesSettingsFile();
    void nonLatinPathsSurviveSettingsFile();
};

void TestSampleFiles::firstStartRecordsThenLoads()
{
    Sandbox sandbox;
    for (const char *name : {"logo.png", "icon.gif", "badge.png"})
        sandbox.writeFile(QStringLiteral("app/Samples/") + QLatin1String(name));
    const QStringList expected = samplePaths();
    // Guards the premise: without exactly three sample files, the separator count below would
    // prove nothing.
    QCOMPARE(expected.size(), 3);

    SampleList samples;
    SampleFiles::recordUnlessRecorded();
    QCOMPARE(snapshot(), scrambled(expected));
    // The plain folder name must not appear in the stored text, so the record is not kept
    // readable; three paths give two separators once unscrambled.
    QVERIFY(!snapshot().contains(QLatin1String("Samples")));
    QCOMPARE(TextScrambler::UnscrambleText(snapshot(), QStringLiteral("mossgate")).count(QLatin1Char('|')), 2);

    samples.load();
    QCOMPARE(samples.list.texts(), expected);
    // One question per load; with no yesNoAnswers scripted, no URL is opened.
    QCOMPARE(samples.dialogs.callsOf(QStringLiteral("question")).size(), 1);
    const ScriptedDialogs::Call question = samples.dialogs.callsOf(QStringLiteral("question")).first();
    QCOMPARE(question.title, QStringLiteral("Vitrello"));
    QCOMPARE(question.text, kQuestion);
    QVERIFY(samples.dialogs.openedUrls.isEmpty());

    // Everything is listed already: nothing more, but the question comes again.
    samples.load();
    QCOMPARE(samples.list.texts(), expected);
    QCOMPARE(samples.dialogs.callsOf(QStringLiteral("question")).size(), 2);
    QVERIFY(samples.dialogs.messages().isEmpty());

    // A later start leaves the record alone, even when the folder has changed.
    sandbox.writeFile(QStringLiteral("app/Samples/new.png"));
    SampleFiles::recordUnlessRecorded();
    QCOMPARE(snapshot(), scrambled(expected));
}

void TestSampleFiles::deletedSampleIsSkipped()
{
    Sandbox sandbox;
    for (const char *name : {"a.png", "b.png", "c.gif"})
        sandbox.writeFile(QStringLiteral("app/Samples/") + QLatin1String(name));
    QStringList expected = samplePaths();
    SampleList samples;
    SampleFiles::recordUnlessRecorded();

    // The middle file is removed after recording, so the record still names it; load must list the
    // other two in their order and show no message.
    QVERIFY(QFile::remove(expected.at(1)));
    expected.removeAt(1);
    samples.load();
    QCOMPARE(samples.list.texts(), expected);
    QCOMPARE(samples.dialogs.callsOf(QStringLiteral("question")).size(), 1);
    QVERIFY(samples.dialogs.messages().isEmpty());
}

void TestSampleFiles::noSampleFileRecordsAgainAtNextStart_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("empty folder") << true;
    QTest::newRow("no folder") << false;
}

void TestSampleFiles::noSampleFileRecordsAgainAtNextStart()
{
    QFETCH(bool, folderExists);
    Sandbox sandbox;
    if (folderExists)
        sandbox.makeFolder(QStringLiteral("app/Samples/sub folder"));
    {
        SampleList samples;
        SampleFiles::recordUnlessRecorded();
        QCOMPARE(snapshot(), QString()); // written, and empty
        QVERIFY(samples.dialogs.messages().isEmpty());
        samples.load();
        QCOMPARE(samples.list.count(), 0);
        QCOMPARE(samples.dialogs.callsOf(QStringLiteral("question")).size(), 1);
        QVERIFY(samples.dialogs.messages().isEmpty());
    }

    // Once a file exists, the next recordUnlessRecorded replaces the empty record, unlike a
    // non-empty record, which stays as it is.
    sandbox.writeFile(QStringLiteral("app/Samples/late.png"));
    const QStringList expected = samplePaths();
    SampleList samples;
    SampleFiles::recordUnlessRecorded();
    QCOMPARE(snapshot(), scrambled(expected));
    samples.load();
    QCOMPARE(samples.list.texts(), expected);
}

void TestSampleFiles::duplicateTestIsCaseSensitive()
{
    Sandbox sandbox;
    const QString logo = sandbox.writeFile(QStringLiteral("app/Samples/Logo.png"));
    const QString icon = sandbox.writeFile(QStringLiteral("app/Samples/icon.gif"));
    SampleList samples;
    SampleFiles::recordUnlessRecorded();

    // The recorded name in upper case: listed entries are compared by exact text, so Logo.png is
    // still appended. icon, already listed with its recorded text, is not added a second time.
    const QString otherCase = AppInfo::applicationFolder() + QLatin1String("/SAMPLES/LOGO.PNG");
    samples.list.append(icon);
    samples.list.append(otherCase);
    samples.load();
    QCOMPARE(samples.list.texts(), QStringList({icon, otherCase, logo}));
}

void TestSampleFiles::barInPaths()
{
    // "|" joins the recorded paths but may also stand in them. The part of the program folder
    // before the "|" exists too and must not be taken for a sample.
    Sandbox sandbox;
    // The sandbox's program folder exists, so after the move to "app|old" a real "app" folder is
    // still there for a split on "|" to mistake for a sample.
    QVERIFY(QFileInfo(sandbox.applicationFolder()).isDir());
    AppInfo::setApplicationFolder(sandbox.makeFolder(QStringLiteral("app|old")));
    // "b|c.png" and a file named just "|" put more bars into the joined record than there are
    // separators.
    for (const char *name : {"a.png", "b|c.png", "|"})
        sandbox.writeFile(QStringLiteral("app|old/Samples/") + QLatin1String(name));
    const QStringList expected = samplePaths();
    SampleList samples;
    SampleFiles::recordUnlessRecorded();
    QVERIFY(QFile::remove(expected.at(1))); // a missing sample amid them is still skipped
    samples.load();
    QCOMPARE(samples.list.texts(), QStringList({expected.at(0), expected.at(2)}));
}

void TestSampleFiles::movedProgramRecordsAgain_data()
{
    QTest::addColumn<QString>("before");     // the program folder of the first start
    QTest::addColumn<QString>("afterwards"); // "gone": its sample folder is gone; "kept": still there
    QTest::addColumn<bool>("recordedAgain");

    QTest::newRow("moved, the old folder gone") << "build" << "gone" << true;
    QTest::newRow("moved, the old folder kept") << "build" << "kept" << false;
    QTest::newRow("moved from a folder with | in its name, gone") << "build|old" << "gone" << true;
    QTest::newRow("moved from a folder with | in its name, kept") << "build|old" << "kept" << false;
}

// The program moved (from its build folder to where it is installed, say): the record names
// the old sample folder. Once that folder no longer exists, the next start records the
// samples beside the program now, so that "Load Sample/Example Files" finds them.
void TestSampleFiles::movedProgramRecordsAgain()
{
    QFETCH(QString, before);
    QFETCH(QString, afterwards);
    QFETCH(bool, recordedAgain);

    Sandbox sandbox;
    // The part of the old folder's name before a "|" exists as a folder of its own.
    sandbox.makeFolder(QStringLiteral("build/Samples"));
    AppInfo::setApplicationFolder(sandbox.makeFolder(before));
    for (const char *name : {"a.png", "b.gif"})
        sandbox.writeFile(before + QLatin1String("/Samples/") + QLatin1String(name));
    const QStringList old = samplePaths();
    SampleFiles::recordUnlessRecorded();
    QCOMPARE(snapshot(), scrambled(old));

    // Only the Samples folder is removed; the old program folder itself stays.
    if (afterwards == "gone")
        QVERIFY(QDir(sandbox.path(before + QLatin1String("/Samples"))).removeRecursively());
    AppInfo::setApplicationFolder(sandbox.makeFolder(QStringLiteral("installed")));
    sandbox.writeFile(QStringLiteral("installed/Samples/c.png"));
    const QStringList now = samplePaths();
    SampleList samples;
    SampleFiles::recordUnlessRecorded();
    samples.load();

    // In the kept case the old record still names existing files, so load lists the old paths and
    // not c.png beside the new program folder.
    QCOMPARE(snapshot(), scrambled(recordedAgain ? now : old));
    QCOMPARE(samples.list.texts(), recordedAgain ? now : old);
}

void TestSampleFiles::neverRecordedLoadsNothing()
{
    // Without a record the stored text reads "False", which names no file.
    Sandbox sandbox;
    sandbox.writeFile(QStringLiteral("app/Samples/logo.png"));
    SampleList samples;
    samples.load();
    QCOMPARE(samples.list.count(), 0);
    QCOMPARE(samples.dialogs.callsOf(QStringLiteral("question")).size(), 1);
    QVERIFY(samples.dialogs.messages().isEmpty());
    // Loading does not write a record: the setting still reads as its default.
    QCOMPARE(snapshot(), QStringLiteral("<absent>"));
}

void TestSampleFiles::answerOpensSampleFolder_data()
{
    QTest::addColumn<QString>("programFolder"); // empty: the sandbox's
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("opened");        // the URL, "<sandbox>" standing for its folder

    QTest::newRow("No") << QString() << false << QString();
    QTest::newRow("Yes") << QString() << true << QStringLiteral("file://<sandbox>/Samples/");
    // With the program at the root, the expected URL has a single slash before Samples, even
    // though the folder "/" already ends in one.
    QTest::newRow("Yes, program at the root") << QStringLiteral("/") << true << QStringLiteral("file:///Samples/");
}

void TestSampleFiles::answerOpensSampleFolder()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, answer);
    QFETCH(QString, opened);
    Sandbox sandbox;
    if (!programFolder.isEmpty())
        AppInfo::setApplicationFolder(programFolder);
    // The substitution runs after setApplicationFolder, so the expected URL uses the current
    // folder; the empty "No" row stays empty.
    opened.replace(QLatin1String("<sandbox>"), AppInfo::applicationFolder());

    SampleList samples;
    // One scripted answer for the one question that load asks.
    samples.dialogs.yesNoAnswers = {answer};
    SampleFiles::recordUnlessRecorded();
    samples.load();

    QCOMPARE(samples.dialogs.callsOf(QStringLiteral("question")).size(), 1);
    if (opened.isEmpty()) {
        QVERIFY(samples.dialogs.openedUrls.isEmpty());
    } else {
        QCOMPARE(samples.dialogs.openedUrls.size(), 1);
        QCOMPARE(samples.dialogs.openedUrls.first().toString(), opened);
        // isLocalFile also requires the file scheme, not just the matching text.
        QVERIFY(samples.dialogs.openedUrls.first().isLocalFile());
    }
    QVERIFY(samples.dialogs.messages().isEmpty());
}

void TestSampleFiles::anyTextSurvivesSettingsFile_data()
{
    QTest::addColumn<QString>("text");
    QString everyCode;
    // Codes 1 to 255, forward and backward, put every Latin-1 character next to different
    // neighbours in the stored file.
    for (int code = 1; code <= 255; ++code)
        everyCode.append(QChar(code));
    QTest::newRow("codes 1 to 255") << everyCode;
    QString backwards = everyCode;
    std::reverse(backwards.begin(), backwards.end());
    QTest::newRow("codes 255 to 1") << backwards;
    QTest::newRow("blanks at both ends") << QStringLiteral("  \t x \r\n ");
    // These rows are texts that the settings format could take for a list, a typed @Variant value,
    // or quoting and comments.
    QTest::newRow("looks like a list") << QStringLiteral("a, b,c");
    QTest::newRow("looks typed") << QStringLiteral("@Variant(\x01\x02)");
    QTest::newRow("quotes and comments") << QStringLiteral("\"x\";y#z=\\");
}

void TestSampleFiles::anyTextSurvivesSettingsFile()
{
    QFETCH(QString, text);
    Sandbox sandbox;
    // Written without scrambling, so only the settings file's own round trip is tested.
    Settings::WriteSetting(QStringLiteral("Snapshot"), text);
    readSettingsFromDiskAgain(sandbox);
    QCOMPARE(snapshot(), text);
}

void TestSampleFiles::nonLatinPathsSurviveSettingsFile()
{
    Sandbox sandbox;
    // The program folder itself mixes Cyrillic, CJK and accented characters, so every recorded
    // path contains them.
    AppInfo::setApplicationFolder(sandbox.makeFolder(QStringLiteral("Программа 程序 ñ")));
    const QStringList names = {
        QStringLiteral("Größe ½.png"),
        QStringLiteral("логотип.gif"),
        QStringLiteral("图标 🎨.png"),
        QStringLiteral("semi;comma,eq=quote\"hash#.png"),
        QStringLiteral(" blank at both ends .png "),
        QStringLiteral("back\\slash [x].gif"),
    };
    for (const QString &name : names) {
        // Opening for writing creates the empty file; QFile closes it when it goes out of scope at
        // the end of each pass.
        QFile file(AppInfo::applicationFolder() + QLatin1String("/Samples/") + name);
        // mkpath also succeeds when the folder exists, so calling it on each pass is harmless.
        QVERIFY(QDir().mkpath(AppInfo::applicationFolder() + QLatin1String("/Samples")));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
    }
    const QStringList expected = samplePaths();
    QCOMPARE(expected.size(), names.size());
    SampleFiles::recordUnlessRecorded();

    // The record was written before the re-read, so load must get every path back from the freshly
    // parsed file.
    readSettingsFromDiskAgain(sandbox);
    SampleList samples;
    samples.load();
    QCOMPARE(samples.list.texts(), expected);
}

QTEST_MAIN(TestSampleFiles)
#include "tst_samplefiles.moc"
