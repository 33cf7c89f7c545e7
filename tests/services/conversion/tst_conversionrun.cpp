#include "conversiontestkit.h"

#include "core/appinfo.h"
#include "core/colourtable.h"
#include "ui/progressbar.h"
#include "services/conversion/conversionrun.h"
#include "services/conversion/converterdeployment.h"
#include "core/steperror.h"
#include "ui/filelistview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

using namespace ConversionTestKit;

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

class TestConversionRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void coloursBecomeTransparent_data();
    void coloursBecomeTransparent();
    void destinations();
    void hostileNames();
    void hostileContent();
    void policyIsLoaded();
    void noConverter();
    void failuresAreListed();
    void checksBeforeTheRun();
    void progressWithSlowConverter_data();
    void progressWithSlowConverter();
    void runFlagAndBusyPointer();
    void closingMidRun();
    void entriesAddedDuringRunWait();
    void commandDuringRunKeepsItBusy();
    void listedOriginalsAreNeverReplaced_data();
    void listedOriginalsAreNeverReplaced();
    void severalFramesIntoOneFrameFormat();
};

void TestConversionRun::initTestCase()
{
    if (realConverter().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

void TestConversionRun::coloursBecomeTransparent_data()
{
    QTest::addColumn<QString>("colour");
    for (int index = 0; index < ColourTable::Count; ++index)
        QTest::newRow(qPrintable(ColourTable::label(index))) << ColourTable::label(index);
}

// Each colour of the box, on a PNG and a GIF drawn in that colour: those pixels become
// transparent, the patch of another colour stays as it was.
void TestConversionRun::coloursBecomeTransparent()
{
    QFETCH(QString, colour);
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QVERIFY(drawImage(in + QLatin1String("/x.png"), colour.toLower()));
    QVERIFY(drawImage(in + QLatin1String("/x.gif"), colour.toLower()));
    window.addFiles(withFolder(in, {QStringLiteral("x.png"), QStringLiteral("x.gif")}));
    window.saveBesideOriginals();
    window.chooseColour(colour);

    window.start();

    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(window.dialogs.calls.last().title, AppInfo::applicationTitle());
    QCOMPARE(entries(in), QStringList({"x.gif", "x.png", "x_tr.gif", "x_tr.png"}));
    QCOMPARE(transparencyFault(in + QLatin1String("/x.png"), in + QLatin1String("/x_tr.png")), QString());
    QCOMPARE(transparencyFault(in + QLatin1String("/x.gif"), in + QLatin1String("/x_tr.gif")), QString());
    QCOMPARE(window.form.conversionRun()->convertedFiles().size(), 2);
    QVERIFY(!window.form.conversionRun()->isRunning());
    QCOMPARE(window.form.mousePointer(), int(Form1::DefaultPointer));
    QCOMPARE(window.progress().value(), 0.0);
    QCOMPARE(window.progress().text(), QStringLiteral("Progress Bar"));
    QCOMPARE(entries(window.tempFolder()), QStringList());
}

// Into a folder (with and without "/"), beside the originals, into the originals' own folder;
// an existing output is replaced, the same file listed twice converts twice.
void TestConversionRun::destinations()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out dir"));
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    QVERIFY(drawImage(in + QLatin1String("/b.gif"), QStringLiteral("white")));
    const QStringList inputs = {QStringLiteral("a.png"), QStringLiteral("b.gif")};
    window.addFiles(withFolder(in, inputs));

    const mode_t mask = ::umask(022);
    window.saveInto(out);
    window.start();
    ::umask(mask);
    QCOMPARE(entries(out), inputs);
    QCOMPARE(entries(in), inputs);
    // Outputs get the permissions of any new file, not those of a private temporary one.
    QCOMPARE(QFileInfo(out + QLatin1String("/a.png")).permissions()
                 & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QCOMPARE(transparencyFault(in + QLatin1String("/a.png"), out + QLatin1String("/a.png")), QString());
    QCOMPARE(transparencyFault(in + QLatin1String("/b.gif"), out + QLatin1String("/b.gif")), QString());

    writeBytes(out + QLatin1String("/a.png"), "an older output");
    window.saveInto(out + QLatin1Char('/'));
    window.start();
    QCOMPARE(entries(out), inputs);
    QCOMPARE(transparencyFault(in + QLatin1String("/a.png"), out + QLatin1String("/a.png")), QString());

    window.saveInto(in + QLatin1Char('/'));
    window.start();
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.gif", "b_tr.gif"}));
    QCOMPARE(transparencyFault(in + QLatin1String("/a.png"), in + QLatin1String("/a_tr.png")), QString());

    QVERIFY(QFile::remove(in + QLatin1String("/a_tr.png")));
    QVERIFY(QFile::remove(in + QLatin1String("/b_tr.gif")));
    window.form.listView()->ClearFileList();
    window.addFiles(withFolder(in, {QStringLiteral("a.png"), QStringLiteral("a.png")}));
    window.saveBesideOriginals();
    window.start();
    QCOMPARE(window.form.conversionRun()->convertedFiles().size(), 2);
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.gif"}));
    QCOMPARE(transparencyFault(in + QLatin1String("/a.png"), in + QLatin1String("/a_tr.png")), QString());
    QCOMPARE(window.messages(), QStringList(4, QStringLiteral("Done.")));
}

// Names that mean something to a shell or to the converter are just names: each file gives
// exactly its own output and nothing else appears or disappears.
void TestConversionRun::hostileNames()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out [1] %d png:$(touch pwned) 'q\""));
    const QStringList names = {QStringLiteral("a%d.png"),          QStringLiteral("b[1].png"),
                               QStringLiteral("png:c.png"),        QStringLiteral("q'u\"o`te.png"),
                               QStringLiteral("$(touch pwned).png"), QStringLiteral("-lead.png"),
                               QStringLiteral("sp ace.png"),       QStringLiteral("new\nline.png"),
                               QStringLiteral("ünï 日本 фото.png"), QStringLiteral("@at.png"),
                               QStringLiteral("frame.png[0]"),     QStringLiteral("-.gif")};
    QStringList outputs;
    for (const QString &name : names) {
        QVERIFY2(drawImage(in + QLatin1Char('/') + name, QStringLiteral("white"), QStringLiteral("#123456"),
                           name.endsWith(QLatin1String(".gif")) ? QStringLiteral("x.gif") : QStringLiteral("x.png")),
                 qPrintable(name));
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        outputs.append(name.left(dot) + QLatin1String("_tr") + name.mid(dot));
    }
    window.addFiles(withFolder(in, names));

    window.saveBesideOriginals();
    window.start();
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(entries(in), sorted(names + outputs));
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(transparencyFault(in + QLatin1Char('/') + names.at(i), in + QLatin1Char('/') + outputs.at(i)).isEmpty(),
                 qPrintable(outputs.at(i)));

    window.saveInto(out);
    window.start();
    QCOMPARE(window.messages().last(), QStringLiteral("Done."));
    QCOMPARE(entries(out), sorted(names));
    QCOMPARE(entries(in), sorted(names + outputs));
    for (const QString &name : names)
        QVERIFY2(transparencyFault(in + QLatin1Char('/') + name, out + QLatin1Char('/') + name).isEmpty(),
                 qPrintable(name));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    QVERIFY(!QFile::exists(sandbox.path(QStringLiteral("pwned"))));
}

// Files that are no raster image of the allowed kinds, though named .png: the policy refuses
// the SVG, the others fail to read, a pipe and a folder are not even started; each is listed
// and none leaves an output.
void TestConversionRun::hostileContent()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    writeBytes(in + QLatin1String("/text.png"), "just some words\n");
    writeBytes(in + QLatin1String("/svg.png"),
               "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\">"
               "<rect width=\"6\" height=\"4\" fill=\"white\"/></svg>\n");
    writeBytes(in + QLatin1String("/mvg.png"),
               "push graphic-context\nviewbox 0 0 6 4\nfill white\nrectangle 0,0 6,4\npop graphic-context\n");
    QVERIFY(drawImage(in + QLatin1String("/ok.png"), QStringLiteral("white")));
    // No plain files: the converter would wait on the pipe for ever.
    QCOMPARE(::mkfifo(QFile::encodeName(in + QLatin1String("/pipe.png")).constData(), 0600), 0);
    sandbox.makeFolder(QStringLiteral("in/folder.png"));
    const QStringList names = {QStringLiteral("text.png"), QStringLiteral("svg.png"), QStringLiteral("mvg.png"),
                               QStringLiteral("ok.png"),   QStringLiteral("pipe.png"), QStringLiteral("folder.png")};
    window.addFiles(withFolder(in, names));
    window.saveBesideOriginals();

    window.start();

    QCOMPARE(entries(in), sorted(names + QStringList{QStringLiteral("ok_tr.png")}));
    const QList<ConversionBatch::Failure> failed = window.form.conversionRun()->failedFiles();
    QCOMPARE(failed.size(), 5);
    QCOMPARE(failed.at(3).reason, QStringLiteral("not a file"));
    QCOMPARE(failed.at(4).reason, QStringLiteral("not a file"));
    // The reasons name the files as listed, not by the converter's own names for them.
    QVERIFY2(failed.at(0).reason.contains(QLatin1Char('`') + in + QLatin1String("/text.png'")),
             qPrintable(failed.at(0).reason));
    QCOMPARE(failed.at(1).input, in + QLatin1String("/svg.png"));
    QVERIFY2(failed.at(1).reason.contains(QLatin1String("not allowed by the security policy")),
             qPrintable(failed.at(1).reason));
    const QString message = window.messages().value(0);
    QVERIFY2(message.startsWith(QLatin1String("Done.\n\n5 of 6 files failed:\n")), qPrintable(message));
    for (int i = 0; i < 5; ++i) {
        QVERIFY(!failed.at(i).reason.isEmpty());
        QVERIFY(!failed.at(i).reason.contains(QLatin1String(".vitrello")));
        QVERIFY(message.contains(failed.at(i).input + QLatin1String(": ") + failed.at(i).reason));
    }
}

// The converter really reads the policy the run writes, from a private folder that goes again.
void TestConversionRun::policyIsLoaded()
{
    Sandbox sandbox;
    const QString temp = sandbox.makeFolder(QStringLiteral("tmp"));
    ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp));
    ConverterDeployment deployment;
    deployment.deploy();
    const QString folder = deployment.policyFolder();
    QCOMPARE(QFileInfo(folder).absolutePath(), temp);
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    QCOMPARE(readBytes(folder + QLatin1String("/policy.xml")), readBytes(QStringLiteral(":/imagemagick/policy.xml")));

    QProcess converter;
    converter.setProcessEnvironment(deployment.environment());
    converter.start(realConverter(), {QStringLiteral("-list"), QStringLiteral("policy")});
    QVERIFY(converter.waitForFinished(30000));
    const QString listing = QString::fromLocal8Bit(converter.readAllStandardOutput());
    const int ours = listing.indexOf(QLatin1String("Path: ") + folder + QLatin1String("/policy.xml"));
    QVERIFY2(ours >= 0, qPrintable(listing));
    const QString section = listing.mid(ours, listing.indexOf(QLatin1String("Path: "), ours + 1) - ours);
    QVERIFY2(section.contains(QLatin1String("Policy: Delegate")), qPrintable(section));
    QVERIFY2(section.contains(QLatin1String("pattern: {PNG,")), qPrintable(section));

    deployment.remove();
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(entries(temp), QStringList());
}

// Without a converter the run stops before it touches any file, and says what to install.
void TestConversionRun::noConverter()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    writeBytes(in + QLatin1String("/a_tr.png"), "older output");
    window.addFiles({in + QLatin1String("/a.png")});
    window.saveBesideOriginals();
    window.progress().setValue(40);
    window.progress().setText(QStringLiteral("stale"));
    ScopedEnv path("PATH", QFile::encodeName(sandbox.makeFolder(QStringLiteral("empty"))));

    window.start();

    QCOMPARE(window.dialogs.calls.size(), 1);
    const ScriptedDialogs::Call box = window.dialogs.calls.first();
    QVERIFY2(box.text.contains(QLatin1String("\"imagemagick\"")), qPrintable(box.text));
    QVERIFY(!box.text.contains(QLatin1String("Done.")));
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
    QCOMPARE(readBytes(in + QLatin1String("/a_tr.png")), QByteArray("older output"));
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png"}));
    QCOMPARE(entries(window.tempFolder()), QStringList());
    QCOMPARE(window.form.mousePointer(), int(Form1::DefaultPointer));
    QCOMPARE(window.progress().value(), 0.0);
    QCOMPARE(window.progress().text(), QStringLiteral("Progress Bar"));
    QVERIFY(!window.form.conversionRun()->isRunning());
}

// A converter that fails after writing half a file, and listed files that are gone: older
// outputs stay as they were, no half file is left, and the box lists the first ten failures.
void TestConversionRun::failuresAreListed()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    StandInConverter failing(sandbox, "#!/bin/sh\nprintf 'half' > \"$6\"\n"
                                      "echo 'convert: simulated failure @ error/x.c' >&2\necho second >&2\nexit 1\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    writeBytes(in + QLatin1String("/a.png"), "image");
    writeBytes(in + QLatin1String("/a_tr.png"), "older output");
    writeBytes(in + QLatin1String("/gone_tr.png"), "older output of a gone file");
    QStringList listed = {in + QLatin1String("/a.png"), in + QLatin1String("/gone.png")};
    for (int i = 1; i <= 10; ++i)
        listed.append(in + QStringLiteral("/m%1.png").arg(i, 2, 10, QLatin1Char('0')));
    window.addFiles(listed);
    window.saveBesideOriginals();

    window.start();

    QString expected = QStringLiteral("Done.\n\n12 of 12 files failed:\n") + listed.at(0)
        + QLatin1String(": convert: simulated failure @ error/x.c");
    for (int i = 1; i < 10; ++i)
        expected += QLatin1Char('\n') + listed.at(i) + QLatin1String(": file not found");
    expected += QLatin1String("\nand 2 more");
    QCOMPARE(window.messages(), QStringList{expected});
    QCOMPARE(readBytes(in + QLatin1String("/a_tr.png")), QByteArray("older output"));
    QCOMPARE(readBytes(in + QLatin1String("/gone_tr.png")), QByteArray("older output of a gone file"));
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "gone_tr.png"}));
    QCOMPARE(window.form.conversionRun()->failedFiles().size(), 12);
    QVERIFY(window.form.conversionRun()->convertedFiles().isEmpty());
}

// The two checks before a run: their own message, nothing prepared, the flag clear again.
void TestConversionRun::checksBeforeTheRun()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString noFiles = QStringLiteral("No files added.");
    const QString noFolder = QStringLiteral("Folder does not exist. Please select another folder.");

    window.form.setMousePointer(Form1::HandPointer);
    window.start();
    QCOMPARE(window.messages(), QStringList{noFiles});
    QCOMPARE(window.form.mousePointer(), int(Form1::HandPointer));
    QVERIFY(!window.form.conversionRun()->isRunning());

    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    window.addFiles({in + QLatin1String("/a.png")});
    for (const QString &folder : {QString(), sandbox.path(QStringLiteral("missing")), in + QLatin1String("/a.png")}) {
        window.saveInto(folder);
        window.start();
        QCOMPARE(window.messages().last(), noFolder);
    }
    QCOMPARE(entries(in), QStringList{QStringLiteral("a.png")});
    QCOMPARE(entries(window.tempFolder()), QStringList());
    QCOMPARE(window.messages().size(), 4);

    // Saving beside the originals, the folder box does not matter at all.
    window.saveInto(sandbox.path(QStringLiteral("missing")));
    window.saveBesideOriginals();
    window.start();
    QCOMPARE(window.messages().last(), QStringLiteral("Done."));
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png"}));
}

// A stand-in converter that takes long on one file: the bar shares out the files as they
// start, shows the note from pass 50 on, creeps by the formulas, and is reset at the end.
void TestConversionRun::progressWithSlowConverter_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("slow");
    QTest::addColumn<QList<double>>("creep"); // at passes 50, 200 and 350

    QTest::newRow("1 file") << 1 << 1 << QList<double>{100, 110, 120};
    QTest::newRow("3 files, second slow") << 3 << 2 << QList<double>{67, 70, 73};
    QTest::newRow("20 files, first slow") << 20 << 1 << QList<double>{5, 5, 5};
}

void TestConversionRun::progressWithSlowConverter()
{
    QFETCH(int, files);
    QFETCH(int, slow);
    QFETCH(QList<double>, creep);

    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString flag = sandbox.path(QStringLiteral("flag"));
    StandInConverter standIn(sandbox, "#!/bin/sh\ncase \"$(/bin/readlink -f -- \"$3\")\" in *slow*) while [ ! -e '" + QFile::encodeName(flag)
                                          + "' ]; do sleep 0.005; done ;; esac\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QStringList listed;
    for (int i = 1; i <= files; ++i) {
        const QString name = i == slow ? QStringLiteral("slow.png") : QStringLiteral("f%1.png").arg(i);
        listed.append(in + QLatin1Char('/') + name);
        writeBytes(listed.last(), "image");
    }
    window.addFiles(listed);
    window.saveBesideOriginals();
    ConversionRun *run = window.form.conversionRun();
    run->setPassInterval(1);
    ProgressBar *bar = window.form.progressBar();

    QList<QPair<QString, double>> atStart;
    connect(run, &ConversionRun::fileStarted, this, [&] { atStart.append({bar->text(), bar->model().value()}); });
    QMap<int, QPair<QString, double>> slowPasses;
    connect(run, &ConversionRun::waitingShown, this, [&](int passes) {
        if (!bar->text().startsWith(QLatin1String("Processing: slow.png")))
            return;
        slowPasses.insert(passes, {bar->text(), bar->model().value()});
        QVERIFY(bar->value() <= 100);
        if (passes == 360)
            writeBytes(flag, "go");
    });

    window.start();

    QCOMPARE(atStart.size(), files);
    for (int i = 1; i <= files; ++i) {
        QCOMPARE(atStart.at(i - 1).first, QLatin1String("Processing: ") + QFileInfo(listed.at(i - 1)).fileName());
        QCOMPARE(atStart.at(i - 1).second, double(i) / files * 100.0);
    }
    QCOMPARE(slowPasses.value(49).first, QStringLiteral("Processing: slow.png"));
    QCOMPARE(slowPasses.value(50).first, QStringLiteral("Processing: slow.png, Please wait.. 0"));
    QCOMPARE(slowPasses.value(360).first, QStringLiteral("Processing: slow.png, Please wait.. 310"));
    QCOMPARE(slowPasses.value(50).second, creep.at(0));
    QCOMPARE(slowPasses.value(200).second, creep.at(1));
    QCOMPARE(slowPasses.value(350).second, creep.at(2));
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(bar->model().value(), 0.0);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
}

// During a run: the flag is set, the busy pointer shows, a second click and clearing the list
// do nothing. The flag stays until "Done." is closed; afterwards a click starts a new run.
void TestConversionRun::runFlagAndBusyPointer()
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
        QCOMPARE(window.form.mousePointer(), int(Form1::BusyPointer));
        QVERIFY(window.form.isBusy());
        if (position == 1) {
            window.form.PushButton8_Click(); // ignored
            window.form.PushButton4_Click(); // the list refuses clearing while busy
            QCOMPARE(window.form.listView()->count(), 2);
        }
    });
    bool runningDuringDone = false;
    int pointerDuringDone = -1;
    window.dialogs.onMessage = [&](const ScriptedDialogs::Call &) {
        runningDuringDone = run->isRunning();
        pointerDuringDone = window.form.mousePointer();
    };

    window.start();
    QCOMPARE(started, 2);
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QVERIFY(runningDuringDone);
    QCOMPARE(pointerDuringDone, int(Form1::DefaultPointer));
    QVERIFY(!run->isRunning());

    window.dialogs.onMessage = nullptr;
    window.start();
    QCOMPARE(started, 4);
    QCOMPARE(window.messages().size(), 2);
}

// Closing the window while a converter works: the converter is killed, its half-written
// temporary file and the policy folder go, older outputs stay, and no "Done." follows.
void TestConversionRun::closingMidRun()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString markers = sandbox.makeFolder(QStringLiteral("markers"));
    StandInConverter standIn(sandbox, "#!/bin/sh\nprintf 'half written' > \"$6\"\n: > '" + QFile::encodeName(markers)
                                          + "'/$$\nexec sleep 60\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    writeBytes(in + QLatin1String("/a.png"), "image a");
    writeBytes(in + QLatin1String("/b.png"), "image b");
    writeBytes(in + QLatin1String("/a_tr.png"), "older output");
    window.addFiles(withFolder(in, {QStringLiteral("a.png"), QStringLiteral("b.png")}));
    window.saveBesideOriginals();
    window.form.show();
    ConversionRun *run = window.form.conversionRun();

    QFileSystemWatcher watcher({markers});
    QString policyFolder;
    QStringList temporary;
    int closes = 0;
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [&] {
        if (entries(markers).isEmpty() || closes++ > 0)
            return;
        policyFolder = run->policyFolder();
        temporary = run->temporaryFiles();
        window.form.close();
    });
    QSignalSpy started(run, &ConversionRun::fileStarted);

    window.start();

    QCOMPARE(closes, 1);
    QCOMPARE(started.count(), 1);
    QCOMPARE(temporary.size(), 1);
    QVERIFY(!policyFolder.isEmpty());
    QVERIFY(!QFileInfo::exists(policyFolder));
    QVERIFY(!QFileInfo::exists(temporary.first()));
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.png"}));
    QCOMPARE(readBytes(in + QLatin1String("/a_tr.png")), QByteArray("older output"));
    QCOMPARE(entries(window.tempFolder()), QStringList());
    QVERIFY(window.messages().isEmpty());
    QVERIFY(!run->isRunning());
    const QStringList pids = entries(markers);
    QCOMPARE(pids.size(), 1);
    QVERIFY(processGone(pids.first().toLongLong()));
}

// Entries added while the run works are not converted in that run, and the bar's share then
// counts them, so it no longer reaches 100.
void TestConversionRun::entriesAddedDuringRunWait()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    StandInConverter standIn(sandbox, "#!/bin/sh\nexec /bin/cp \"$3\" \"$6\"\n");
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    for (const char *name : {"a.png", "b.png", "c.png"})
        writeBytes(in + QLatin1Char('/') + QLatin1String(name), name);
    window.addFiles(withFolder(in, {QStringLiteral("a.png"), QStringLiteral("b.png")}));
    window.saveBesideOriginals();
    ConversionRun *run = window.form.conversionRun();
    QList<double> values;
    connect(run, &ConversionRun::fileStarted, this, [&](int position) {
        values.append(window.progress().value());
        if (position == 1)
            window.addFiles({in + QLatin1String("/c.png")});
    });

    window.start();

    QCOMPARE(values, QList<double>({50.0, 2.0 / 3.0 * 100.0}));
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.png", "b_tr.png", "c.png"}));
    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
}

// "Add All File(s) In Folder" used in the middle of a run ends before the run does: the window
// stays busy, so the entries the run still has to read can be neither removed nor cleared.
void TestConversionRun::commandDuringRunKeepsItBusy()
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
        window.form.PushButton3_Click();
        QCOMPARE(list->count(), 4);
        QCOMPARE(window.form.mousePointer(), int(Form1::BusyPointer));
        QVERIFY(window.form.isBusy());
        window.form.PushButton4_Click();
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->count(), 4);
    });

    window.start();

    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.png", "b_tr.png", "c.png", "c_tr.png"}));
    QCOMPARE(entries(more), QStringList{"d.png"}); // added during the run: not part of it
    QCOMPARE(window.form.mousePointer(), int(Form1::DefaultPointer));
    QVERIFY(!window.form.isBusy());
    // An entry that is not there is a reported failure, never a read past the list.
    QVERIFY_THROWS_EXCEPTION(StepError, list->itemText(5));
    QVERIFY_THROWS_EXCEPTION(StepError, list->itemText(0));
}

void TestConversionRun::listedOriginalsAreNeverReplaced_data()
{
    QTest::addColumn<QStringList>("listed");   // files drawn in the sandbox folder "d"
    QTest::addColumn<QStringList>("links");    // "link>target" within "d"
    QTest::addColumn<QString>("folder");       // the output folder within "d"
    QTest::addColumn<QStringList>("results");  // "output<input": the output holds that input's result
    QTest::addColumn<QStringList>("failures"); // "input: reason", in list order

    // The desktop tree added whole, saved into the desktop: sub/x.png must not replace x.png.
    QTest::newRow("same name in the output folder")
        << QStringList{"x.png", "sub/x.png"} << QStringList{} << ""
        << QStringList{"x_tr.png<sub/x.png"} << QStringList{};
    QTest::newRow("the _tr name is listed too")
        << QStringList{"x.png", "x_tr.png", "sub/x.png"} << QStringList{} << ""
        << QStringList{"x_tr_tr.png<x_tr.png"}
        << QStringList{"x.png: the result would replace another listed file",
                       "sub/x.png: the result would replace another listed file"};
    QTest::newRow("a link to another listed file")
        << QStringList{"x.png", "other/y.png"} << QStringList{"out/y.png>../x.png"} << "out"
        << QStringList{"out/x.png<x.png", "out/y_tr.png<other/y.png"} << QStringList{};
}

// A result never replaces a file that the same run converts, whatever path leads to it.
void TestConversionRun::listedOriginalsAreNeverReplaced()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, links);
    QFETCH(QString, folder);
    QFETCH(QStringList, results);
    QFETCH(QStringList, failures);

    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString root = sandbox.makeFolder(QStringLiteral("d"));
    QMap<QString, QByteArray> before;
    const QStringList patches = {QStringLiteral("#123456"), QStringLiteral("#654321"), QStringLiteral("#abcdef")};
    for (int i = 0; i < listed.size(); ++i) {
        const QString path = root + QLatin1Char('/') + listed.at(i);
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(drawImage(path, QStringLiteral("white"), patches.at(i)));
        before.insert(path, readBytes(path));
    }
    for (const QString &link : links) {
        const QString path = root + QLatin1Char('/') + link.section(QLatin1Char('>'), 0, 0);
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(QFile::link(link.section(QLatin1Char('>'), 1), path));
    }
    window.addFiles(withFolder(root, listed));
    window.saveInto(folder.isEmpty() ? root : root + QLatin1Char('/') + folder);

    window.start();

    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(readBytes(it.key()) == it.value(), qPrintable(it.key()));
    for (const QString &result : results) {
        const QString output = root + QLatin1Char('/') + result.section(QLatin1Char('<'), 0, 0);
        const QString input = root + QLatin1Char('/') + result.section(QLatin1Char('<'), 1);
        QVERIFY2(transparencyFault(input, output).isEmpty(), qPrintable(result));
    }
    QString expected = QStringLiteral("Done.");
    if (!failures.isEmpty()) {
        expected += QStringLiteral("\n\n%1 of %2 files failed:").arg(failures.size()).arg(listed.size());
        for (const QString &failure : failures)
            expected += QLatin1Char('\n') + root + QLatin1Char('/') + failure;
    }
    QCOMPARE(window.messages(), QStringList{expected});
}

// An animated picture under a ".png" name cannot become one PNG file: it fails with a reason
// and leaves no frame file behind; under its own ".gif" name it converts, every frame kept.
void TestConversionRun::severalFramesIntoOneFrameFormat()
{
    Sandbox sandbox;
    RunWindow window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString animation = in + QLatin1String("/anim.gif");
    QProcess draw;
    draw.start(realConverter(), {QStringLiteral("-size"), QStringLiteral("6x4"), QStringLiteral("xc:white"),
                                 QStringLiteral("xc:red"), QStringLiteral("xc:white"), QStringLiteral("-loop"),
                                 QStringLiteral("0"), animation});
    QVERIFY(draw.waitForFinished());
    QCOMPARE(draw.exitCode(), 0);
    QVERIFY(QFile::copy(animation, in + QLatin1String("/anim.png")));
    QVERIFY(drawImage(in + QLatin1String("/still.png"), QStringLiteral("white")));
    window.addFiles(withFolder(in, {QStringLiteral("anim.png"), QStringLiteral("anim.gif"), QStringLiteral("still.png")}));
    window.saveBesideOriginals();

    window.start();

    QCOMPARE(window.messages(),
             QStringList{QStringLiteral("Done.\n\n1 of 3 files failed:\n%1/anim.png: the picture has 3 frames, but a "
                                        "PNG file holds only one")
                             .arg(in)});
    QCOMPARE(entries(in), QStringList({"anim.gif", "anim.png", "anim_tr.gif", "still.png", "still_tr.png"}));
    QCOMPARE(transparencyFault(in + QLatin1String("/still.png"), in + QLatin1String("/still_tr.png")), QString());
    QProcess count;
    count.start(realConverter(), {in + QLatin1String("/anim_tr.gif"), QStringLiteral("-format"),
                                  QStringLiteral("%[opaque]\n"), QStringLiteral("info:")});
    QVERIFY(count.waitForFinished());
    QCOMPARE(QString::fromLatin1(count.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({"false", "true", "false"}));
}

QTEST_MAIN(TestConversionRun)
#include "tst_conversionrun.moc"
