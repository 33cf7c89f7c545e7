#include "conversiontestkit.h"

#include "core/appinfo.h"
#include "core/colourtable.h"
#include "core/settings.h"
#include "core/stepguard.h"
#include "core/steperror.h"
#include "services/conversion/conversionrun.h"
#include "services/conversion/converterprocess.h"
#include "services/filelist/foldertreeadder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

using namespace ConversionTestKit;

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The bytes of a file named by its bytes, which need not be a text.
QByteArray bytesAt(const QByteArray &path)
{
    QByteArray bytes;
    if (FILE *file = std::fopen(path.constData(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, qsizetype(got));
        std::fclose(file);
    }
    return bytes;
}

// Runs ImageMagick's command-line converter; empty when it succeeded, else what went wrong.
QString magick(const QStringList &arguments)
{
    QProcess process;
    process.start(imageMagick(), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("convert %1 failed: %2")
            .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
    return QString();
}

// A white 64 x 48 picture with a block of patch in its middle, in the format of its name. The
// block keeps to whole JPEG blocks, so a JPEG's white corners stay exactly white.
QString drawPicture(const QString &path, const QString &patch)
{
    return magick({QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:white"),
                   QStringLiteral("-fill"), patch, QStringLiteral("-draw"), QStringLiteral("rectangle 24,16 39,31"),
                   path});
}

// Every file below a folder, by its path relative to it, sorted.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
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
    void hostileNames_data();
    void hostileNames();
    void hostileContent();
    void noConverter_data();
    void noConverter();
    void failuresAreListed();
    void checksBeforeTheRun();
    void homeFolderInTheFolderBox_data();
    void homeFolderInTheFolderBox();
    void listedOriginalsAreNeverReplaced_data();
    void listedOriginalsAreNeverReplaced();
    void severalFramesIntoOneFrameFormat();
    void jpegResultsAreSavedAsPng_data();
    void jpegResultsAreSavedAsPng();
    void resultsNeverReplaceResults_data();
    void resultsNeverReplaceResults();
    void keptFoldersOfAWalkedTree();
    void toleranceIsImageMagicksFuzz_data();
    void toleranceIsImageMagicksFuzz();
};

void TestConversionRun::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

void TestConversionRun::coloursBecomeTransparent_data()
{
    QTest::addColumn<QString>("colour");
    for (int index = 0; index < ColourTable::Count; ++index)
        QTest::newRow(qPrintable(ColourTable::label(index))) << ColourTable::label(index);
    QTest::newRow("custom colour") << "#3a7bd5";
}

// Each colour of the box, on a PNG and a GIF drawn in that colour: those pixels become
// transparent, the patch of another colour stays as it was.
void TestConversionRun::coloursBecomeTransparent()
{
    QFETCH(QString, colour);
    Sandbox sandbox;
    RunModels window(sandbox);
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
    QCOMPARE(window.run.convertedFiles().size(), 2);
    QVERIFY(!window.run.isRunning());
    QVERIFY(!window.busy.isBusy());
    QCOMPARE(window.progress().value(), 0.0);
    QCOMPARE(window.progress().text(), QStringLiteral("Progress Bar"));
    QCOMPARE(entries(window.tempFolder()), QStringList());
}

// Into a folder (with and without "/"), beside the originals, into the originals' own folder;
// an existing output is replaced; the same file listed twice converts once, as its result would
// replace the result of the same run.
void TestConversionRun::destinations()
{
    Sandbox sandbox;
    RunModels window(sandbox);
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
    window.files.clear();
    window.addFiles(withFolder(in, {QStringLiteral("a.png"), QStringLiteral("a.png")}));
    window.saveBesideOriginals();
    window.start();
    QCOMPARE(window.run.convertedFiles().size(), 1);
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "b.gif"}));
    QCOMPARE(transparencyFault(in + QLatin1String("/a.png"), in + QLatin1String("/a_tr.png")), QString());
    QCOMPARE(window.messages(),
             QStringList(3, QStringLiteral("Done."))
                 << QStringLiteral("Done.\n\n1 of 2 files failed:\n%1/a.png: listed more than once: its result "
                                   "%1/a_tr.png is made from the entry before")
                        .arg(in));
}

void TestConversionRun::hostileNames_data()
{
    QTest::addColumn<QByteArray>("name");   // the file's name on disk
    QTest::addColumn<QString>("beside");    // its result beside it; empty: it fails
    QTest::addColumn<QString>("reason");    // why it fails

    const auto row = [](const char *tag, const QByteArray &name, const QString &beside) {
        QTest::newRow(tag) << name << beside << QString();
    };
    row("format escape", "a%d.png", QStringLiteral("a%d_tr.png"));
    row("brackets", "b[1].png", QStringLiteral("b[1]_tr.png"));
    row("format prefix", "png:c.png", QStringLiteral("png:c_tr.png"));
    row("quotes", "q'u\"o`te.png", QStringLiteral("q'u\"o`te_tr.png"));
    row("command", "$(touch pwned).png", QStringLiteral("$(touch pwned)_tr.png"));
    row("leading dash", "-lead.png", QStringLiteral("-lead_tr.png"));
    row("dash alone", "-.gif", QStringLiteral("-_tr.gif"));
    row("space", "sp ace.png", QStringLiteral("sp ace_tr.png"));
    row("newline", "new\nline.png", QStringLiteral("new\nline_tr.png"));
    row("non-ASCII", QStringLiteral("ünï 日本 фото.png").toUtf8(), QStringLiteral("ünï 日本 фото_tr.png"));
    row("list file", "@at.png", QStringLiteral("@at_tr.png"));
    row("frame index", "frame.png[0]", QStringLiteral("frame_tr.png[0]"));
    row("no extension", "photo", QStringLiteral("photo_tr"));
    // A name that is no UTF-8 reaches the list as the text the desktop shows for it, with
    // replacement characters, which names no file: the file is left alone.
    QTest::newRow("invalid UTF-8") << QByteArray("caf\xe9 \xff.png") << QString() << QStringLiteral("file not found");
}

// Names that mean something to a shell or to the converter are just names: the file gives
// exactly its own output, beside it and in a folder with such a name, and nothing else appears
// or disappears.
void TestConversionRun::hostileNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, beside);
    QFETCH(QString, reason);

    Sandbox sandbox;
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out [1] %d png:$(touch pwned) 'q\""));
    // Drawn under a plain name, then given its own by its bytes.
    const QString drawn = in + QLatin1String("/drawn.png");
    QVERIFY(drawImage(drawn, QStringLiteral("white"), QStringLiteral("#123456"),
                      name.endsWith(".gif") ? QStringLiteral("x.gif") : QStringLiteral("x.png")));
    const QByteArray original = QFile::encodeName(in) + '/' + name;
    QCOMPARE(std::rename(QFile::encodeName(drawn).constData(), original.constData()), 0);
    // The sandbox cannot remove what it cannot name.
    const auto removeOriginal = qScopeGuard([&] { std::remove(original.constData()); });
    const QByteArray bytes = bytesAt(original);
    QVERIFY(!bytes.isEmpty());
    const QString listed = QFile::decodeName(original);
    const QStringList onDisk = entries(in);
    window.addFiles({listed});

    window.saveBesideOriginals();
    window.start();
    window.saveInto(out);
    window.start();

    QCOMPARE(bytesAt(original), bytes);
    if (reason.isEmpty()) {
        QCOMPARE(window.messages(), QStringList(2, QStringLiteral("Done.")));
        QCOMPARE(entries(in), sorted(onDisk + QStringList{beside}));
        QCOMPARE(transparencyFault(listed, in + QLatin1Char('/') + beside), QString());
        QCOMPARE(entries(out), onDisk);
        QCOMPARE(transparencyFault(listed, out + QLatin1Char('/') + onDisk.first()), QString());
    } else {
        QCOMPARE(window.messages(),
                 QStringList(2, QStringLiteral("Done.\n\n1 of 1 files failed:\n%1: %2").arg(listed, reason)));
        QCOMPARE(entries(in), onDisk);
        QCOMPARE(entries(out), QStringList());
    }
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    QVERIFY(!QFile::exists(sandbox.path(QStringLiteral("pwned"))));
}

// Files that are no raster image of the kinds Vitrello converts, though named .png: the
// converter refuses what it reads (an SVG and an MVG drawing included: it never lets a file
// make it read other files), a pipe and a folder are not even handed over; each is listed
// and none leaves an output.
void TestConversionRun::hostileContent()
{
    Sandbox sandbox;
    RunModels window(sandbox);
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
    QCOMPARE(transparencyFault(in + QLatin1String("/ok.png"), in + QLatin1String("/ok_tr.png")), QString());
    const QList<ConversionBatch::Failure> failed = window.run.failedFiles();
    QCOMPARE(failed.size(), 5);
    const QString notAPicture =
        QStringLiteral("not a picture in a format Vitrello converts (PNG, GIF, JPEG, BMP, TIFF, WebP, ICO)");
    const QStringList reasons = {notAPicture, notAPicture, notAPicture, QStringLiteral("not a file"),
                                 QStringLiteral("not a file")};
    const QStringList failedNames = {QStringLiteral("text.png"), QStringLiteral("svg.png"), QStringLiteral("mvg.png"),
                                     QStringLiteral("pipe.png"), QStringLiteral("folder.png")};
    QString expected = QStringLiteral("Done.\n\n5 of 6 files failed:");
    for (int i = 0; i < failed.size(); ++i) {
        QCOMPARE(failed.at(i).input, in + QLatin1Char('/') + failedNames.at(i));
        QCOMPARE(failed.at(i).reason, reasons.at(i));
        expected += QLatin1Char('\n') + failed.at(i).input + QLatin1String(": ") + reasons.at(i);
    }
    QCOMPARE(window.messages(), QStringList{expected});
}

void TestConversionRun::noConverter_data()
{
    QTest::addColumn<QString>("converter"); // what VITRELLO_CONVERTER names, in the sandbox

    QTest::newRow("missing") << QStringLiteral("missing/vitrello-convert");
    QTest::newRow("not executable") << QStringLiteral("plain file");
    QTest::newRow("a folder") << QStringLiteral("in");
}

// Without a converter the run stops before it touches any file, and names the converter it
// looked for.
void TestConversionRun::noConverter()
{
    QFETCH(QString, converter);

    Sandbox sandbox;
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    writeBytes(in + QLatin1String("/a_tr.png"), "older output");
    sandbox.writeFile(QStringLiteral("plain file"), "#!/bin/sh\nexit 0\n");
    window.addFiles({in + QLatin1String("/a.png")});
    window.saveBesideOriginals();
    window.progress().setValue(40);
    window.progress().setText(QStringLiteral("stale"));
    const QString path = sandbox.path(converter);
    ScopedEnv variable(ConverterProcess::ProgramVariable, QFile::encodeName(path));

    window.start();

    QCOMPARE(window.dialogs.calls.size(), 1);
    const ScriptedDialogs::Call box = window.dialogs.calls.first();
    QVERIFY2(box.text.contains(QLatin1Char('\n') + path + QLatin1Char('\n')), qPrintable(box.text));
    QVERIFY(!box.text.contains(QLatin1String("Done.")));
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
    QCOMPARE(readBytes(in + QLatin1String("/a_tr.png")), QByteArray("older output"));
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png"}));
    QCOMPARE(entries(window.tempFolder()), QStringList());
    QVERIFY(!window.busy.isBusy());
    QCOMPARE(window.progress().value(), 0.0);
    QCOMPARE(window.progress().text(), QStringLiteral("Progress Bar"));
    QVERIFY(!window.run.isRunning());
}

// A converter that fails after writing half a file, and listed files that are gone: older
// outputs stay as they were, no half file is left, and the box lists the first ten failures.
void TestConversionRun::failuresAreListed()
{
    Sandbox sandbox;
    RunModels window(sandbox);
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
    expected += QLatin1String("\nand 2 more (all of them are in the details)");
    QCOMPARE(window.messages(), QStringList{expected});
    QCOMPARE(readBytes(in + QLatin1String("/a_tr.png")), QByteArray("older output"));
    QCOMPARE(readBytes(in + QLatin1String("/gone_tr.png")), QByteArray("older output of a gone file"));
    QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "gone_tr.png"}));
    QCOMPARE(window.run.failedFiles().size(), 12);
    QVERIFY(window.run.convertedFiles().isEmpty());
}

// The checks before a run: their own message, nothing prepared, the flag clear again.
void TestConversionRun::checksBeforeTheRun()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    const QString noFiles = QStringLiteral("No files added.");
    const QString noFolder = QStringLiteral("Folder does not exist. Please select another folder.");

    QSignalSpy busyChanges(&window.busy, &BusyState::changed);
    window.start();
    QCOMPARE(window.messages(), QStringList{noFiles});
    QCOMPARE(busyChanges.count(), 0);
    QVERIFY(!window.run.isRunning());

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

    // Without a colour every file would fail: the run does not start.
    QVERIFY(QFile::remove(in + QLatin1String("/a_tr.png")));
    window.choices.setColourIndex(-1);
    window.start();
    QCOMPARE(window.messages().last(),
             QStringLiteral("No colour is chosen. Please choose the colour to make transparent."));
    QCOMPARE(window.messages().size(), 6);
    QCOMPARE(entries(in), QStringList{QStringLiteral("a.png")});
    QCOMPARE(busyChanges.count(), 2); // the one run that converted
    QVERIFY(!window.run.isRunning());
}

void TestConversionRun::homeFolderInTheFolderBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result"); // relative to the home folder; empty when the run refuses

    QTest::newRow("home alone") << "~" << "a.png";
    QTest::newRow("home with slash") << "~/" << "a.png";
    QTest::newRow("folder in home") << "~/out dir" << "out dir/a.png";
    QTest::newRow("folder in home with slash") << "~/out dir/" << "out dir/a.png";
    QTest::newRow("missing folder in home") << "~/missing" << "";
    QTest::newRow("another user's home") << "~out dir" << "";
}

// The folder box takes "~" as the home folder, as a shell does; a folder that does not exist
// is refused all the same. The box keeps what was typed.
void TestConversionRun::homeFolderInTheFolderBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    Sandbox sandbox;
    RunModels window(sandbox);
    const QString home = sandbox.path(QStringLiteral("home"));
    QVERIFY(QDir(home).mkdir(QStringLiteral("out dir")));
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    window.addFiles({in + QLatin1String("/a.png")});
    window.saveInto(typed);

    window.start();

    QCOMPARE(Settings::ReadSetting(QLatin1String(Settings::Key::OutputFolder), QString()), typed);
    if (result.isEmpty()) {
        QCOMPARE(window.messages(),
                 QStringList{QStringLiteral("Folder does not exist. Please select another folder.")});
        QVERIFY(window.run.convertedFiles().isEmpty());
        return;
    }
    QCOMPARE(window.run.convertedFiles().size(), 1);
    QCOMPARE(transparencyFault(in + QLatin1String("/a.png"), home + QLatin1Char('/') + result), QString());
}

void TestConversionRun::listedOriginalsAreNeverReplaced_data()
{
    QTest::addColumn<QStringList>("listed");   // files drawn in the sandbox folder "d"
    QTest::addColumn<QStringList>("links");    // "link>target" within "d"
    QTest::addColumn<QString>("folder");       // the output folder within "d"
    QTest::addColumn<QStringList>("results");  // "output<input": the output holds that input's result
    QTest::addColumn<QStringList>("failures"); // "input: reason", in list order

    // The desktop tree added whole, saved into the desktop: sub/x.png must not replace x.png,
    // nor its result the result of x.png ("@" stands for the folder "d/").
    QTest::newRow("same name in the output folder")
        << QStringList{"x.png", "sub/x.png"} << QStringList{} << ""
        << QStringList{"x_tr.png<x.png"}
        << QStringList{"sub/x.png: @x.png already has the result @x_tr.png; to keep both, rename one of them"};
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
    RunModels window(sandbox);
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
            expected += QLatin1Char('\n') + root + QLatin1Char('/') + QString(failure).replace(QLatin1Char('@'), root + QLatin1Char('/'));
    }
    QCOMPARE(window.messages(), QStringList{expected});
}

// An animated picture under a ".png" name cannot become one PNG file: it fails with the
// converter's reason and leaves nothing behind; under its own ".gif" name it converts, every
// frame kept.
void TestConversionRun::severalFramesIntoOneFrameFormat()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString animation = in + QLatin1String("/anim.gif");
    QProcess draw;
    draw.start(imageMagick(), {QStringLiteral("-size"), QStringLiteral("6x4"), QStringLiteral("xc:white"),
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
    count.start(imageMagick(), {in + QLatin1String("/anim_tr.gif"), QStringLiteral("-format"),
                                QStringLiteral("%[opaque]\n"), QStringLiteral("info:")});
    QVERIFY(count.waitForFinished());
    QCOMPARE(QString::fromLatin1(count.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({"false", "true", "false"}));
}

void TestConversionRun::jpegResultsAreSavedAsPng_data()
{
    QTest::addColumn<QStringList>("listed");  // drawn in the sandbox folder "d", in list order; "jpg:name" draws
                                              // a JPEG under any name
    QTest::addColumn<QString>("folder");      // the output folder within "d"; empty: beside the originals
    QTest::addColumn<QStringList>("results"); // "output<input": every file the run wrote, and whose result it holds
    QTest::addColumn<QString>("line");        // what the "Done." box says after "Done."; "@" stands for "d/"

    const QString two = QStringLiteral("2 results were saved as PNG because their format cannot hold transparency.");
    const QString one = QStringLiteral("1 result was saved as PNG because its format cannot hold transparency.");
    const QStringList pictures = {"in/photo.jpg", "in/SCAN.JPEG", "in/logo.png"};
    QTest::newRow("into a folder")
        << pictures << "out"
        << QStringList{"out/photo.png<in/photo.jpg", "out/SCAN.png<in/SCAN.JPEG", "out/logo.png<in/logo.png"} << two;
    QTest::newRow("beside the originals")
        << pictures << ""
        << QStringList{"in/photo_tr.png<in/photo.jpg", "in/SCAN_tr.png<in/SCAN.JPEG", "in/logo_tr.png<in/logo.png"}
        << two;
    // Both results would be photo_tr.png: the earlier one stays, the later one fails.
    QTest::newRow("beside a listed PNG of the same name")
        << QStringList{"in/photo.png", "in/photo.jpg"} << "" << QStringList{"in/photo_tr.png<in/photo.png"}
        << "1 of 2 files failed:\n@in/photo.jpg: @in/photo.png already has the result @in/photo_tr.png; to keep "
           "both, rename one of them";
    QTest::newRow("into a folder holding a listed PNG of the same name")
        << QStringList{"out/photo.png", "in/photo.jpg"} << "out" << QStringList{"out/photo_tr.png<out/photo.png"}
        << "1 of 2 files failed:\n@in/photo.jpg: @out/photo.png already has the result @out/photo_tr.png; to keep "
           "both, rename one of them";
    // Names that select no format: the JPEG's own would be written, so the result is PNG.
    QTest::newRow("JPEG without extension")
        << QStringList{"jpg:in/photo", "in/logo.png"} << "out"
        << QStringList{"out/photo.png<in/photo", "out/logo.png<in/logo.png"} << one;
    QTest::newRow("JPEG named .dat, beside")
        << QStringList{"jpg:in/scan.dat"} << "" << QStringList{"in/scan_tr.dat.png<in/scan.dat"} << one;
    // A .png name writes PNG whatever the bytes: no result is renamed.
    QTest::newRow("JPEG named .png")
        << QStringList{"jpg:in/fake.png"} << "out" << QStringList{"out/fake.png<in/fake.png"} << "";
}

// A JPEG cannot hold transparency: its result is a PNG whose white background is transparent,
// pixel for pixel what ImageMagick makes of it, and the "Done." box says how many such
// results there are. No listed file is replaced on the way.
void TestConversionRun::jpegResultsAreSavedAsPng()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, folder);
    QFETCH(QStringList, results);
    QFETCH(QString, line);

    Sandbox sandbox;
    RunModels window(sandbox);
    const QString root = sandbox.makeFolder(QStringLiteral("d"));
    const QString expectedFolder = sandbox.makeFolder(QStringLiteral("expected"));
    const QStringList patches = {QStringLiteral("#123456"), QStringLiteral("#a05020"), QStringLiteral("#30c030")};
    QMap<QString, QByteArray> before;
    QStringList names;
    for (int i = 0; i < listed.size(); ++i) {
        const QString name = listed.at(i).section(QLatin1Char(':'), -1);
        const QString path = root + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        const QString format = listed.at(i).section(QLatin1Char(':'), 0, -2);
        QCOMPARE(drawPicture(format.isEmpty() ? path : format + QLatin1Char(':') + path, patches.at(i)), QString());
        before.insert(name, readBytes(path));
        names.append(name);
    }
    QDir().mkpath(root + QLatin1String("/out"));
    window.addFiles(withFolder(root, names));
    if (folder.isEmpty())
        window.saveBesideOriginals();
    else
        window.saveInto(root + QLatin1Char('/') + folder);

    window.start();

    QCOMPARE(window.messages(),
             QStringList{line.isEmpty() ? QStringLiteral("Done.")
                                        : QStringLiteral("Done.\n\n") + QString(line).replace(QLatin1Char('@'), root + QLatin1Char('/'))});
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(readBytes(root + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
    QStringList written;
    for (const QString &result : results) {
        const QString output = result.section(QLatin1Char('<'), 0, 0);
        const QString input = root + QLatin1Char('/') + result.section(QLatin1Char('<'), 1);
        const QString outputPath = root + QLatin1Char('/') + output;
        written.append(output);
        QVERIFY2(readBytes(outputPath).startsWith("\x89PNG\r\n"), qPrintable(output));
        QCOMPARE(qAlpha(QImage(outputPath).pixel(0, 0)), 0);
        const QString expected = expectedFolder + QLatin1String("/expected.png");
        QCOMPARE(magick({input, QStringLiteral("-transparent"), QStringLiteral("white"), expected}), QString());
        QVERIFY2(pixelDifference(outputPath, expected).isEmpty(), qPrintable(result));
    }
    QCOMPARE(filesBelow(root), sorted(names + written));
}

void TestConversionRun::resultsNeverReplaceResults_data()
{
    QTest::addColumn<QStringList>("listed");   // drawn in the sandbox folder "d", in list order; "name|folder":
                                               // added through the folder "folder" (as a walk adds it);
                                               // "name!": text, no picture
    QTest::addColumn<QString>("destination");  // "out", "out+keep" (with "Keep folder structure"), or "beside"
    QTest::addColumn<QStringList>("results");  // "output<input": every file the run wrote, and whose result it holds
    QTest::addColumn<QStringList>("failures"); // "input: reason", in list order; "@" stands for "d/"
    QTest::addColumn<int>("savedAsPng");       // results saved as PNG

    const QString keepOrRename = QStringLiteral("; to keep both, turn on \"Keep folder structure\" or rename one of them");
    const QString rename = QStringLiteral("; to keep both, rename one of them");
    const QStringList tree = {"tree/16/logo.png|tree", "tree/32/logo.png|tree"};
    const QString notAPicture =
        QStringLiteral("not a picture in a format Vitrello converts (PNG, GIF, JPEG, BMP, TIFF, WebP, ICO)");
    QTest::newRow("same names in sub-folders, into one folder")
        << tree << "out" << QStringList{"out/logo.png<tree/16/logo.png"}
        << QStringList{"tree/32/logo.png: @tree/16/logo.png already has the result @out/logo.png" + keepOrRename} << 0;
    QTest::newRow("same names in sub-folders, folders kept")
        << tree << "out+keep" << QStringList{"out/16/logo.png<tree/16/logo.png", "out/32/logo.png<tree/32/logo.png"}
        << QStringList{} << 0;
    QTest::newRow("sub-folders with odd names, folders kept")
        << QStringList{"tree/$(x) 'q' b/logo.png|tree", "tree/..x/-n/logo.png|tree"} << "out+keep"
        << QStringList{"out/$(x) 'q' b/logo.png<tree/$(x) 'q' b/logo.png", "out/..x/-n/logo.png<tree/..x/-n/logo.png"}
        << QStringList{} << 0;
    QTest::newRow("same names in sub-folders, added alone")
        << QStringList{"tree/16/logo.png", "tree/32/logo.png"} << "out+keep"
        << QStringList{"out/logo.png<tree/16/logo.png"}
        << QStringList{"tree/32/logo.png: @tree/16/logo.png already has the result @out/logo.png" + rename} << 0;
    QTest::newRow("same names in sub-folders, beside: no conflict")
        << tree << "beside" << QStringList{"tree/16/logo_tr.png<tree/16/logo.png", "tree/32/logo_tr.png<tree/32/logo.png"}
        << QStringList{} << 0;
    QTest::newRow("JPEG becomes the name of a PNG, into a folder")
        << QStringList{"in/photo.jpg", "in/photo.png"} << "out" << QStringList{"out/photo.png<in/photo.jpg"}
        << QStringList{"in/photo.png: @in/photo.jpg already has the result @out/photo.png" + rename} << 1;
    QTest::newRow("JPEG becomes the name of a PNG, beside")
        << QStringList{"in/photo.png|in", "in/photo.jpg|in"} << "beside" << QStringList{"in/photo_tr.png<in/photo.png"}
        << QStringList{"in/photo.jpg: @in/photo.png already has the result @in/photo_tr.png" + rename} << 0;
    QTest::newRow("two JPEG extensions, folders kept")
        << QStringList{"in/photo.jpg|in", "in/photo.jpeg|in"} << "out+keep" << QStringList{"out/photo.png<in/photo.jpg"}
        << QStringList{"in/photo.jpeg: @in/photo.jpg already has the result @out/photo.png" + rename} << 1;
    QTest::newRow("two JPEG extensions, beside")
        << QStringList{"in/photo.JPG", "in/photo.jpe"} << "beside" << QStringList{"in/photo_tr.png<in/photo.JPG"}
        << QStringList{"in/photo.jpe: @in/photo.JPG already has the result @in/photo_tr.png" + rename} << 1;
    QTest::newRow("a file alone and one at the top of an added folder")
        << QStringList{"a/logo.png", "tree/logo.png|tree"} << "out+keep" << QStringList{"out/logo.png<a/logo.png"}
        << QStringList{"tree/logo.png: @a/logo.png already has the result @out/logo.png" + rename} << 0;
    // Only a result that was made holds its place: the next file of that name takes it.
    QTest::newRow("the first of two names fails, the second gets the result")
        << QStringList{"tree/16/logo.png!|tree", "tree/32/logo.png|tree", "tree/64/logo.png|tree"} << "out"
        << QStringList{"out/logo.png<tree/32/logo.png"}
        << QStringList{"tree/16/logo.png: " + notAPicture,
                       "tree/64/logo.png: @tree/32/logo.png already has the result @out/logo.png" + keepOrRename}
        << 0;
}

// A result never replaces another result of the same run: the later file fails and names the
// earlier one. Sub-folders kept below the output folder part the results of a folder's tree.
void TestConversionRun::resultsNeverReplaceResults()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, destination);
    QFETCH(QStringList, results);
    QFETCH(QStringList, failures);
    QFETCH(int, savedAsPng);

    Sandbox sandbox;
    RunModels window(sandbox);
    const QString root = sandbox.makeFolder(QStringLiteral("d"));
    sandbox.makeFolder(QStringLiteral("d/out"));
    const QStringList patches = {QStringLiteral("#123456"), QStringLiteral("#a05020"), QStringLiteral("#20a050")};
    QStringList names;
    for (int i = 0; i < listed.size(); ++i) {
        QString name = listed.at(i).section(QLatin1Char('|'), 0, 0);
        const bool noPicture = name.endsWith(QLatin1Char('!'));
        name.remove(QLatin1Char('!'));
        const QString path = root + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        if (noPicture)
            writeBytes(path, "no picture");
        else
            QCOMPARE(drawPicture(path, patches.at(i)), QString());
        const QString through = listed.at(i).section(QLatin1Char('|'), 1);
        window.files.append(QStringList{path}, through.isEmpty() ? QString() : root + QLatin1Char('/') + through + QLatin1Char('/'));
        names.append(name);
    }
    if (destination == QLatin1String("beside")) {
        window.saveBesideOriginals();
    } else {
        window.saveInto(root + QLatin1Char('/') + destination.section(QLatin1Char('+'), 0, 0));
        window.choices.setKeepFolderStructure(destination.endsWith(QLatin1String("+keep")));
    }

    window.start();

    QString expected = QStringLiteral("Done.");
    if (savedAsPng == 1)
        expected += QStringLiteral("\n\n1 result was saved as PNG because its format cannot hold transparency.");
    if (!failures.isEmpty()) {
        expected += QStringLiteral("\n\n%1 of %2 files failed:").arg(failures.size()).arg(listed.size());
        for (const QString &failure : failures)
            expected += QLatin1Char('\n') + root + QLatin1Char('/') + QString(failure).replace(QLatin1Char('@'), root + QLatin1Char('/'));
    }
    QCOMPARE(window.messages(), QStringList{expected});
    QStringList written;
    const QString expectedFolder = sandbox.makeFolder(QStringLiteral("expected"));
    for (const QString &result : results) {
        const QString output = result.section(QLatin1Char('<'), 0, 0);
        const QString input = root + QLatin1Char('/') + result.section(QLatin1Char('<'), 1);
        const QString outputPath = root + QLatin1Char('/') + output;
        written.append(output);
        QCOMPARE(qAlpha(QImage(outputPath).pixel(0, 0)), 0);
        const QString reference = expectedFolder + QLatin1String("/expected.png");
        QCOMPARE(magick({input, QStringLiteral("-transparent"), QStringLiteral("white"), reference}), QString());
        QVERIFY2(pixelDifference(outputPath, reference).isEmpty(), qPrintable(result));
    }
    QCOMPARE(filesBelow(root), sorted(names + written));
    QCOMPARE(window.run.convertedFiles().size(), results.size());
}

// A folder tree added as a drop adds it: with "Keep folder structure" each result lands in its
// own sub-folder, created on the way; without it only the first of the two logo.png gets a
// result, and the other says how to keep both. A sub-folder that cannot be made fails its files.
void TestConversionRun::keptFoldersOfAWalkedTree()
{
    Sandbox sandbox;
    RunModels window(sandbox);
    const QString tree = sandbox.makeFolder(QStringLiteral("tree"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    for (const char *name : {"16/logo.png", "32/logo.png", "32/deep/er/icon.gif", "top.png"}) {
        QDir().mkpath(QFileInfo(tree + QLatin1Char('/') + QLatin1String(name)).path());
        QVERIFY(drawImage(tree + QLatin1Char('/') + QLatin1String(name), QStringLiteral("white")));
    }
    FolderTreeAdder adder(window.files);
    StepGuard guard(window.dialogs);
    QVERIFY(adder.addTree(guard, tree, QStringLiteral("*.*")));
    QCOMPARE(window.files.count(), 4);
    window.saveInto(out);
    window.choices.setKeepFolderStructure(true);

    window.start();

    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(filesBelow(out), QStringList({"16/logo.png", "32/deep/er/icon.gif", "32/logo.png", "top.png"}));
    for (const QString &name : filesBelow(out))
        QVERIFY2(transparencyFault(tree + QLatin1Char('/') + name, out + QLatin1Char('/') + name).isEmpty(), qPrintable(name));

    QVERIFY(QDir(out).removeRecursively());
    sandbox.makeFolder(QStringLiteral("out"));
    window.choices.setKeepFolderStructure(false);
    window.start();
    QCOMPARE(filesBelow(out), QStringList({"icon.gif", "logo.png", "top.png"}));
    const QList<ConversionBatch::Failure> failed = window.run.failedFiles();
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().input.endsWith(QLatin1String("/logo.png")));
    const QString first = failed.first().input.contains(QLatin1String("/16/")) ? tree + QLatin1String("/32/logo.png")
                                                                               : tree + QLatin1String("/16/logo.png");
    QCOMPARE(failed.first().reason, QStringLiteral("%1 already has the result %2/logo.png; to keep both, turn on "
                                                   "\"Keep folder structure\" or rename one of them")
                                        .arg(first, out));
    QCOMPARE(transparencyFault(first, out + QLatin1String("/logo.png")), QString());

    // A file of the user's where a folder is to be made: that file fails, the others convert.
    QVERIFY(QDir(out).removeRecursively());
    sandbox.makeFolder(QStringLiteral("out"));
    writeBytes(out + QLatin1String("/32"), "in the way");
    window.choices.setKeepFolderStructure(true);
    window.start();
    QCOMPARE(filesBelow(out), QStringList({"16/logo.png", "32", "top.png"}));
    QCOMPARE(readBytes(out + QLatin1String("/32")), QByteArray("in the way"));
    QStringList failures;
    for (const ConversionBatch::Failure &failure : window.run.failedFiles())
        failures.append(QDir(tree).relativeFilePath(failure.input) + QLatin1String(": ") + failure.reason);
    failures.sort();
    const QString inTheWay = QStringLiteral(": cannot create the folder %1/32: Not a directory").arg(out);
    QCOMPARE(failures, QStringList({"32/deep/er/icon.gif" + inTheWay, "32/logo.png" + inTheWay}));
}

void TestConversionRun::toleranceIsImageMagicksFuzz_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("cleared"); // pixels of the steps that become transparent
    QTest::newRow("0 %") << 0 << 1;
    QTest::newRow("5 %") << 5 << 6;
    QTest::newRow("20 %") << 20 << 10;
}

// The tolerance is ImageMagick's fuzz: on steps of near-white the result equals
// "convert in -fuzz N% -transparent white out" pixel for pixel.
void TestConversionRun::toleranceIsImageMagicksFuzz()
{
    QFETCH(int, percent);
    QFETCH(int, cleared);

    Sandbox sandbox;
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QString steps = in + QLatin1String("/steps.png");
    QStringList draw;
    for (const char *colour : {"#ffffff", "#fdfdfd", "#fafafa", "#f8f8f8", "#f5f5f5", "#f0f0f0", "#e6e6e6", "#e2e2e2",
                               "#dcdcdc", "#c8c8c8", "#fff0f0"})
        draw << QStringLiteral("-size") << QStringLiteral("1x1") << QStringLiteral("xc:") + QLatin1String(colour);
    QCOMPARE(magick(draw << QStringLiteral("+append") << steps), QString());
    window.addFiles({steps});
    window.saveInto(out);
    window.choices.setTolerance(percent);

    window.start();

    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    const QString expected = sandbox.makeFolder(QStringLiteral("expected")) + QLatin1String("/steps.png");
    QCOMPARE(magick({steps, QStringLiteral("-fuzz"), QStringLiteral("%1%").arg(percent), QStringLiteral("-transparent"),
                     QStringLiteral("white"), expected}),
             QString());
    QCOMPARE(pixelDifference(out + QLatin1String("/steps.png"), expected), QString());
    const QImage result(out + QLatin1String("/steps.png"));
    int transparent = 0;
    for (int x = 0; x < result.width(); ++x)
        transparent += qAlpha(result.pixel(x, 0)) == 0 ? 1 : 0;
    QCOMPARE(transparent, cleared);
}

QTEST_MAIN(TestConversionRun)
#include "tst_conversionrun.moc"
