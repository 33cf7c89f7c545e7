#include "conversiontestkit.h"

#include "core/settings.h"
#include "core/steperror.h"
#include "services/conversion/conversionrun.h"
#include "services/conversion/converterprocess.h"
#include "support/testhelpers.h"
#include "ui/filelistview.h"
#include "ui/form1.h"
#include "ui/previewwindow.h"
#include "ui/progressbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <optional>

using namespace ConversionTestKit;

namespace {

// The main window after its start-up, in a sandbox with its own temporary folder, and with
// one converter at a time.
class RunWindow
{
public:
    explicit RunWindow(const Sandbox &sandbox)
        : form(dialogs)
        , m_temp(sandbox.makeFolder(QStringLiteral("tmp")))
        , m_tmpdir("TMPDIR", QFile::encodeName(m_temp))
    {
        form.Form_Load();
        form.conversionRun()->setParallelJobs(1);
        dialogs.calls.clear();
    }

    ScriptedDialogs dialogs;
    Form1 form;

    void addFiles(const QStringList &paths)
    {
        for (const QString &path : paths)
            form.listView()->fileModel()->append(path);
    }
    void saveBesideOriginals() { TestHelpers::control<QRadioButton>(form, "Option2")->click(); }
    void saveInto(const QString &folder)
    {
        TestHelpers::control<QRadioButton>(form, "Option1")->click();
        TestHelpers::control<QLineEdit>(form, "Text1")->setText(folder);
    }
    QPushButton *startButton() { return TestHelpers::control<QPushButton>(form, "PushButton8"); }
    // Presses "Start Converting" and returns when the run has ended (its "Done." box closed,
    // or the run abandoned), or at once when it did not start.
    void start()
    {
        ConversionRun *run = form.conversionRun();
        QSignalSpy finished(run, &ConversionRun::finished);
        TestHelpers::control<QPushButton>(form, "PushButton8")->click();
        if (run->isRunning())
            QVERIFY(finished.wait(300000));
    }
    QStringList messages() const { return withoutConvertedCount(dialogs.messages()); }
    QString tempFolder() const { return m_temp; }

private:
    QString m_temp;
    ScopedEnv m_tmpdir;
};

} // namespace

// The window around a run: "Start Converting" reaches the run, the pointer shows the busy
// state, the bar shows the progress, and closing the window abandons the run.
class TestForm1Run : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pointerAfterRun_data();
    void pointerAfterRun();
    void barDuringSlowRun();
    void runFlagAndBusyPointer();
    void closingMidRun_data();
    void closingMidRun();
    void noColourChosen_data();
    void noColourChosen();
    void commandDuringRunKeepsItBusy();
    void stopMidFile_data();
    void stopMidFile();
    void stopThenStartAgain();
    void closingBoxSaysWhatWasDone_data();
    void closingBoxSaysWhatWasDone();
    void everyFailureInTheDetails_data();
    void everyFailureInTheDetails();
    void choicesReachTheConverter_data();
    void choicesReachTheConverter();
};

void TestForm1Run::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

void TestForm1Run::pointerAfterRun_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message"); // how the closing box starts
    QTest::addColumn<int>("pointer");

    QTest::newRow("converted") << "converted" << "Done." << int(Form1::Pointer::Default);
    QTest::newRow("no converter") << "no converter" << "missing/vitrello-convert" << int(Form1::Pointer::Default);
    // A run refused by its checks never shows the busy pointer, so it leaves the pointer alone.
    QTest::newRow("no files") << "no files" << "No files added." << int(Form1::Pointer::Hand);
}

// Whatever way a run ends, the window's pointer and bar are back as before it.
void TestForm1Run::pointerAfterRun()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QFETCH(int, pointer);

    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    if (situation != QLatin1String("no files"))
        window.addFiles({in + QLatin1String("/a.png")});
    else
        window.form.setMousePointer(Form1::Pointer::Hand);
    window.saveBesideOriginals();
    std::optional<ScopedEnv> converter;
    if (situation == QLatin1String("no converter"))
        converter.emplace(ConverterProcess::ProgramVariable,
                          QFile::encodeName(sandbox.path(QStringLiteral("missing/vitrello-convert"))));

    window.start();

    QCOMPARE(window.dialogs.calls.size(), 1);
    QVERIFY2(window.dialogs.calls.first().text.contains(message), qPrintable(window.dialogs.calls.first().text));
    QCOMPARE(window.form.mousePointer(), pointer);
    QVERIFY(!window.form.isBusy());
    ProgressBar *bar = window.form.progressBar();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
}

// The bar shows the progress rounded, never above 100 though the note creeps past it, and is
// reset at the end.
void TestForm1Run::barDuringSlowRun()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString flag = sandbox.path(QStringLiteral("flag"));
    StandInConverter standIn(sandbox, "#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(flag)
                                          + "' ]; do sleep 0.005; done\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    writeBytes(in + QLatin1String("/slow.png"), "image");
    window.addFiles({in + QLatin1String("/slow.png")});
    window.saveBesideOriginals();
    ConversionRun *run = window.form.conversionRun();
    run->setPassInterval(1);
    ProgressBar *bar = window.form.progressBar();
    double highest = 0;
    connect(run, &ConversionRun::waitingShown, this, [&](int passes) {
        // The bar follows the creeping note a little behind it, and never past 100.
        QVERIFY(bar->value() <= qMin(100, bar->model().wholeValue()));
        highest = qMax(highest, bar->model().value());
        if (passes == 360)
            writeBytes(flag, "go");
    });

    window.start();

    QVERIFY(highest > 100); // the note did creep past 100
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(bar->model().value(), 0.0);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
}

// During a run: the flag is set, the busy pointer shows, clearing the list does nothing. The
// flag stays until "Done." is closed, and a click meanwhile is ignored; afterwards a click
// starts a new run.
void TestForm1Run::runFlagAndBusyPointer()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    QVERIFY(drawImage(in + QLatin1String("/b.png"), QStringLiteral("white")));
    window.addFiles(withFolder(in, {QStringLiteral("a.png"), QStringLiteral("b.png")}));
    window.saveBesideOriginals();
    ConversionRun *run = window.form.conversionRun();

    int started = 0;
    connect(run, &ConversionRun::fileStarted, this, [&](int position) {
        ++started;
        QVERIFY(run->isRunning());
        QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Busy));
        QVERIFY(window.form.isBusy());
        if (position == 1) {
            window.form.clearList(); // the list refuses clearing while busy
            QCOMPARE(window.form.listView()->fileModel()->count(), 2);
        }
    });
    bool runningDuringDone = false;
    int pointerDuringDone = -1;
    window.dialogs.onMessage = [&](const ScriptedDialogs::Call &) {
        runningDuringDone = run->isRunning();
        pointerDuringDone = window.form.mousePointer();
        window.form.startConversion(); // ignored
    };

    window.start();
    QCOMPARE(started, 2);
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QVERIFY(runningDuringDone);
    QCOMPARE(pointerDuringDone, int(Form1::Pointer::Default));
    QVERIFY(!run->isRunning());

    window.dialogs.onMessage = nullptr;
    window.start();
    QCOMPARE(started, 4);
    QCOMPARE(window.messages().size(), 2);
}

void TestForm1Run::closingMidRun_data()
{
    QTest::addColumn<int>("converters");

    QTest::newRow("one converter") << 1;
    QTest::newRow("two converters") << 2;
}

// Closing the window while converters work: they are ended and gone, their half-written
// temporary files go, older outputs stay, and no "Done." follows.
void TestForm1Run::closingMidRun()
{
    QFETCH(int, converters);

    Sandbox sandbox;
    RunWindow window(sandbox);
    window.form.conversionRun()->setParallelJobs(converters);
    MidFileStop stop(sandbox, converters);
    window.addFiles(stop.inputs());
    window.saveBesideOriginals();
    window.form.show();
    ConversionRun *run = window.form.conversionRun();
    stop.stopWhenConverting(*run, [&] { window.form.close(); });

    window.start();

    stop.verify(*run, window.messages(), window.tempFolder());
}

// "Add All File(s) In Folder" used in the middle of a run ends before the run does: the window
// stays busy, so the entries the run still has to read can be neither removed nor cleared.
void TestForm1Run::commandDuringRunKeepsItBusy()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    StandInConverter standIn(sandbox, "#!/bin/sh\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString more = sandbox.makeFolder(QStringLiteral("more"));
    for (const char *name : {"a.png", "b.png", "c.png"})
        writeBytes(in + QLatin1Char('/') + QLatin1String(name), name);
    writeBytes(more + QLatin1String("/d.png"), "d");
    window.addFiles(withFolder(in, {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")}));
    window.saveBesideOriginals();
    FileListView *list = window.form.listView();
    connect(window.form.conversionRun(), &ConversionRun::fileStarted, this, [&](int position) {
        if (position != 1)
            return;
        window.dialogs.textAnswers << QStringLiteral("png");
        window.dialogs.folderAnswers << more;
        window.form.addFolder();
        QCOMPARE(list->fileModel()->count(), 4);
        QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Busy));
        QVERIFY(window.form.isBusy());
        window.form.clearList();
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->fileModel()->count(), 4);
    });

    window.start();

    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.png", "b_tr.png", "c.png", "c_tr.png"}));
    QCOMPARE(entries(more), QStringList{"d.png"}); // added during the run: not part of it
    QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Default));
    QVERIFY(!window.form.isBusy());
    // Reading an entry that is not there throws, never reads past the list.
    QVERIFY_THROWS_EXCEPTION(StepError, list->fileModel()->textAt(4));
    QVERIFY_THROWS_EXCEPTION(StepError, list->fileModel()->textAt(-1));
}

void TestForm1Run::noColourChosen_data()
{
    QTest::addColumn<QString>("stored"); // "Combo1" in the settings

    QTest::newRow("none stored") << "-1";
    QTest::newRow("restore failed") << "White";
}

// With no colour in the colour box "Start Converting" says so and converts nothing; the window
// is not left busy.
void TestForm1Run::noColourChosen()
{
    QFETCH(QString, stored);
    Sandbox sandbox;
    Settings::WriteSetting(QLatin1String(Settings::Key::Combo1), stored);
    RunWindow window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    window.addFiles({in + QLatin1String("/a.png")});
    window.saveBesideOriginals();

    window.start();

    QCOMPARE(window.messages(),
             QStringList{QStringLiteral("No colour is chosen. Please choose the colour to make transparent.")});
    QCOMPARE(window.dialogs.calls.first().icon, Dialogs::Icon::None);
    QCOMPARE(entries(in), QStringList{QStringLiteral("a.png")});
    QVERIFY(!window.form.conversionRun()->isRunning());
    QVERIFY(!window.form.isBusy());
    QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Default));
}

void TestForm1Run::stopMidFile_data()
{
    QTest::addColumn<int>("converters");

    QTest::newRow("one converter") << 1;
    QTest::newRow("two converters") << 2;
}

// "Stop" while converters are in the middle of their files: they are stopped and gone, their
// half-written temporary files go, an older result stays, the files not reached are not
// written, and the closing box says "Stopped." with what was done. The button reads "Stop"
// only while converters work.
void TestForm1Run::stopMidFile()
{
    QFETCH(int, converters);

    Sandbox sandbox;
    RunWindow window(sandbox);
    window.form.conversionRun()->setParallelJobs(converters);
    MidFileStop stop(sandbox, converters);
    window.addFiles(stop.inputs());
    window.saveBesideOriginals();
    ConversionRun *run = window.form.conversionRun();
    QString captionWhileConverting;
    stop.stopWhenConverting(*run, [&] {
        captionWhileConverting = window.startButton()->text();
        window.startButton()->click();
    });
    QString captionDuringBox;
    window.dialogs.onMessage = [&](const ScriptedDialogs::Call &) { captionDuringBox = window.startButton()->text(); };

    window.start();

    stop.verify(*run, window.dialogs.messages(), window.tempFolder(),
                {QStringLiteral("Stopped.\n\nNo file was converted.\n2 files were not converted because the run was "
                                "stopped; nothing was written for them.")});
    QCOMPARE(captionWhileConverting, QStringLiteral("Stop"));
    QCOMPARE(captionDuringBox, QStringLiteral("Start Converting"));
    QCOMPARE(window.startButton()->text(), QStringLiteral("Start Converting"));
    QVERIFY(!window.form.isBusy());
    QCOMPARE(window.form.progressBar()->text(), QStringLiteral("Progress Bar"));
}

// Stopped on its second file, a run keeps the first result (real pixels), writes nothing for
// the rest, and a new start converts the whole list.
void TestForm1Run::stopThenStartAgain()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString flag = sandbox.path(QStringLiteral("flag"));
    // b.png holds its converter up until the flag is there; the rest is converted for real.
    StandInConverter standIn(sandbox, "#!/bin/sh\n[ -e '" + QFile::encodeName(flag)
                                          + "' ] || case \"$(/bin/readlink -f -- \"$3\")\" in */b.png) exec sleep 60 ;; "
                                            "esac\nexit 100\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QStringList names = {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")};
    for (const QString &name : names)
        QVERIFY(drawImage(in + QLatin1Char('/') + name, QStringLiteral("white")));
    window.addFiles(withFolder(in, names));
    window.saveBesideOriginals();
    const QMetaObject::Connection stopAtB =
        connect(window.form.conversionRun(), &ConversionRun::fileStarted, this, [&](int position) {
            if (position == 2)
                window.startButton()->click();
        });

    window.start();
    disconnect(stopAtB);

    QCOMPARE(window.dialogs.messages(),
             QStringList{QStringLiteral("Stopped.\n\n1 file was converted beside their originals.\n2 files were not "
                                        "converted because the run was stopped; nothing was written for them.")});
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.png", "c.png"}));
    QCOMPARE(transparencyFault(in + QLatin1String("/a.png"), in + QLatin1String("/a_tr.png")), QString());

    writeBytes(flag, "go");
    window.start();

    QCOMPARE(window.dialogs.messages().last(), QStringLiteral("Done.\n\n3 files were converted beside their originals."));
    for (const QString &name : names) {
        const QString input = in + QLatin1Char('/') + name;
        QCOMPARE(transparencyFault(input, QString(input).replace(QLatin1String(".png"), QLatin1String("_tr.png"))),
                 QString());
    }
    QCOMPARE(window.startButton()->text(), QStringLiteral("Start Converting"));
}

void TestForm1Run::closingBoxSaysWhatWasDone_data()
{
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<QStringList>("names"); // "bad" ones fail
    QTest::addColumn<QString>("box");       // "@" stands for the output folder

    QTest::newRow("one beside") << false << QStringList{"a.png"} << "Done.\n\n1 file was converted beside their originals.";
    QTest::newRow("two into the folder") << true << QStringList{"a.png", "b.gif"}
                                         << "Done.\n\n2 files were converted into @.";
    QTest::newRow("none") << true << QStringList{"bad.png"}
                          << "Done.\n\nNo file was converted.\n\n1 of 1 files failed:\n&bad.png: unreadable";
}

// After "Done." the box says how many files were converted and where they went.
void TestForm1Run::closingBoxSaysWhatWasDone()
{
    QFETCH(bool, intoFolder);
    QFETCH(QStringList, names);
    QFETCH(QString, box);

    Sandbox sandbox;
    RunWindow window(sandbox);
    StandInConverter standIn(sandbox, "#!/bin/sh\ncase \"$(/bin/readlink -f -- \"$3\")\" in *bad*) echo unreadable >&2; "
                                      "exit 3 ;; esac\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    for (const QString &name : names)
        writeBytes(in + QLatin1Char('/') + name, name.toUtf8());
    window.addFiles(withFolder(in, names));
    if (intoFolder)
        window.saveInto(out);
    else
        window.saveBesideOriginals();

    window.start();

    QCOMPARE(window.dialogs.messages(),
             QStringList{box.replace(QLatin1Char('@'), out).replace(QLatin1Char('&'), in + QLatin1Char('/'))});
}

void TestForm1Run::everyFailureInTheDetails_data()
{
    QTest::addColumn<bool>("keepFailed"); // the answer to the box

    QTest::addColumn<bool>("closeDuringBox"); // the window is closed while the box is open

    QTest::newRow("OK") << false << false;
    QTest::newRow("keep only the failed files") << true << false;
    QTest::newRow("window closed meanwhile") << false << true;
}

// The box lists the first ten failures, its details every one with its reason; its button
// leaves exactly the failed entries listed, as they were listed, for another try.
void TestForm1Run::everyFailureInTheDetails()
{
    QFETCH(bool, keepFailed);
    QFETCH(bool, closeDuringBox);

    Sandbox sandbox;
    RunWindow window(sandbox);
    if (closeDuringBox)
        window.dialogs.onMessage = [&](const ScriptedDialogs::Call &) { window.form.close(); };
    StandInConverter standIn(sandbox, "#!/bin/sh\ncase \"$(/bin/readlink -f -- \"$3\")\" in *bad*) echo unreadable >&2; "
                                      "exit 3 ;; esac\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString tree = sandbox.makeFolder(QStringLiteral("tree"));
    QStringList listed = {in + QLatin1String("/good1.png")};
    QStringList failed;
    for (int i = 1; i <= 11; ++i)
        failed.append(in + QStringLiteral("/bad%1.png").arg(i, 2, 10, QLatin1Char('0')));
    listed += failed;
    listed.append(in + QLatin1String("/good2.png"));
    for (const QString &path : listed)
        writeBytes(path, "picture");
    writeBytes(tree + QLatin1String("/bad-in-tree.png"), "picture");
    window.addFiles(listed);
    FileListModel *list = window.form.listView()->fileModel();
    list->append({tree + QLatin1String("/bad-in-tree.png")}, tree + QLatin1Char('/'));
    failed.append(tree + QLatin1String("/bad-in-tree.png"));
    window.saveBesideOriginals();
    window.dialogs.actionAnswers << keepFailed;

    window.start();

    const QList<ScriptedDialogs::Call> boxes = window.dialogs.callsOf(QStringLiteral("message"));
    QCOMPARE(boxes.size(), 1);
    QString expected = QStringLiteral("Done.\n\n2 files were converted beside their originals.\n\n12 of 14 files failed:");
    for (int i = 0; i < 10; ++i)
        expected += QLatin1Char('\n') + failed.at(i) + QLatin1String(": unreadable");
    expected += QLatin1String("\nand 2 more (all of them are in the details)");
    QCOMPARE(boxes.first().text, expected);
    QCOMPARE(boxes.first().details, failed.join(QLatin1String(": unreadable\n")) + QLatin1String(": unreadable"));
    QCOMPARE(boxes.first().action, QStringLiteral("Keep only the failed files in the list"));
    QVERIFY(!window.form.conversionRun()->isRunning());
    QCOMPARE(window.form.conversionRun()->result().failedEntries.size(), 12);
    if (keepFailed) {
        QCOMPARE(list->texts(), failed);
        QCOMPARE(list->entries().last().addedThrough, tree + QLatin1Char('/'));
    } else {
        QCOMPARE(list->count(), 14);
    }
}

QTEST_MAIN(TestForm1Run)
void TestForm1Run::choicesReachTheConverter_data()
{
    QTest::addColumn<QStringList>("ticked");   // check boxes the user turns on
    QTest::addColumn<bool>("automatic");       // the colour box's last entry is chosen
    QTest::addColumn<QStringList>("expected"); // lines of the request for the converted picture

    QTest::newRow("no choice: the plain key")
        << QStringList() << false
        << QStringList{"colour=white", "tolerance=7", "background-only=0", "soft-edges=0", "trim=0"};
    QTest::newRow("only the background") << QStringList{"Check2"} << false
                                         << QStringList{"background-only=1", "soft-edges=0", "trim=0"};
    QTest::newRow("soft edges") << QStringList{"Check3"} << false
                                << QStringList{"background-only=0", "soft-edges=1", "trim=0"};
    QTest::newRow("trim") << QStringList{"Check4"} << false
                          << QStringList{"background-only=0", "soft-edges=0", "trim=1"};
    QTest::newRow("automatic colour") << QStringList() << true << QStringList{"colour=auto", "tolerance=7"};
    QTest::newRow("everything")
        << QStringList{"Check2", "Check3", "Check4"} << true
        << QStringList{"colour=auto", "tolerance=7", "background-only=1", "soft-edges=1", "trim=1"};
}

// What the colour box, the tolerance and the check boxes show is what the converter is asked
// for, by the run and by the preview alike; and the open preview asks again as soon as a check
// box changes.
void TestForm1Run::choicesReachTheConverter()
{
    QFETCH(QStringList, ticked);
    QFETCH(bool, automatic);
    QFETCH(QStringList, expected);

    Sandbox sandbox;
    const QString log = sandbox.path(QStringLiteral("requests"));
    // Every request goes to the log, a "|" after each; the picture is its own result. The
    // preview finds its converter when the window is made, so the stand-in comes first.
    // A colour found automatically is said as the converter says it.
    StandInConverter standIn(sandbox, "#!/bin/sh\nprintf '%s|' \"$7\" >> '" + QFile::encodeName(log)
                                          + "'\n[ \"$5\" = auto ] && echo 'colour=#fefefe' >&2\n"
                                            "exec /bin/cp \"$3\" \"$6\"\n");
    RunWindow window(sandbox);
    window.form.show();
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString picture = in + QLatin1String("/a.png");
    QVERIFY(drawImage(picture, QStringLiteral("white")));
    window.addFiles({picture});
    window.saveBesideOriginals();

    TestHelpers::control<QSpinBox>(window.form, "Spin1")->setValue(7);
    for (const QString &name : ticked)
        TestHelpers::control<QCheckBox>(window.form, qPrintable(name))->click();
    auto *colourBox = TestHelpers::control<QComboBox>(window.form, "Combo1");
    if (automatic)
        colourBox->setCurrentIndex(colourBox->count() - 1);
    // The requests logged since the last look, each as its lines.
    qsizetype seen = 0;
    const auto requests = [&] {
        const QByteArray text = QFile::exists(log) ? readBytes(log) : QByteArray();
        QList<QStringList> found;
        for (const QByteArray &request : text.mid(seen).split('|')) {
            const QStringList lines = QString::fromUtf8(request).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (!lines.isEmpty())
                found.append(lines);
        }
        seen = text.size();
        return found;
    };
    const auto holdsExpected = [&](const QStringList &request) {
        for (const QString &line : expected)
            if (!request.contains(line))
                return false;
        return true;
    };

    window.start();
    QCOMPARE(window.messages().value(0), QStringLiteral("Done."));
    const QList<QStringList> run = requests();
    QCOMPARE(run.size(), 1);
    QVERIFY2(holdsExpected(run.first()), qPrintable(run.first().join(QLatin1Char(' '))));

    auto *preview = TestHelpers::control<PreviewWindow>(window.form, "previewWindow");
    QSignalSpy updated(preview, &PreviewWindow::updated);
    window.form.showPreview(picture);
    QVERIFY(updated.wait(60000));
    // The original as it is, then the result as the run makes it.
    const QList<QStringList> shown = requests();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.first().contains(QStringLiteral("colour=none")), qPrintable(shown.first().join(QLatin1Char(' '))));
    QVERIFY2(holdsExpected(shown.last()), qPrintable(shown.last().join(QLatin1Char(' '))));
    const QString choice = TestHelpers::control<QLabel>(*preview, "previewChoice")->text();
    QVERIFY2(choice.contains(QStringLiteral("the colour found: #FEFEFE")) == automatic, qPrintable(choice));
    for (const auto &[box, words] : {std::pair{"Check2", "Only the background"}, std::pair{"Check3", "Soft edges"},
                                      std::pair{"Check4", "Trim"}})
        QVERIFY2(choice.contains(QLatin1String(words)) == ticked.contains(QLatin1String(box)), qPrintable(choice));

    // Live: a check box changed while the preview is open is in its next request.
    auto *trim = TestHelpers::control<QCheckBox>(window.form, "Check4");
    const bool trimmed = !trim->isChecked();
    trim->click();
    QVERIFY(updated.wait(60000));
    const QList<QStringList> again = requests();
    QVERIFY(!again.isEmpty());
    QVERIFY2(again.last().contains(trimmed ? QStringLiteral("trim=1") : QStringLiteral("trim=0")),
             qPrintable(again.last().join(QLatin1Char(' '))));
    QVERIFY2(again.last().contains(automatic ? QStringLiteral("colour=auto") : QStringLiteral("colour=white")),
             qPrintable(again.last().join(QLatin1Char(' '))));
    preview->close();
}

#include "tst_form1run.moc"
