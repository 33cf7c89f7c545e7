/*
 * Checks the sample images kept under resources/Samples in the source tree, whose location comes
 * from an environment variable. They must be few, small, PNG and GIF, byte-identical to what the
 * drawing script makes, and each must convert through ConverterProcess with its background keyed
 * out. newUserConvertsTheSamples runs them all through a full ConversionRun with default choices.
 * checkKeyedOut is the shared judge: it compares each input pixel with the output pixel at the
 * same place.
 */
#include "core/busystate.h"
#include "core/userchoices.h"
#include "protocol/request.h"
#include "services/conversion/conversionrun.h"
#include "services/conversion/converterprocess.h"
#include "services/conversion/runprogress.h"
#include "services/filelist/filelistmodel.h"
#include "services/samples/samplefiles.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The sample images that ship beside the program: what a new user converts first.

namespace {

QString sourceSamples()
{
    // If the variable is unset, the path starts at "/resources" and shippedNames usually finds
    // nothing, so the count check in smallAndVaried fails.
    return qEnvironmentVariable("VITRELLO_SOURCE_DIR") + QLatin1String("/resources/Samples");
}

QStringList shippedNames()
{
    // Hidden and system entries are listed too, so a stray dot-file is caught. Sorting by name
    // lets the list be compared with the script's output.
    return QDir(sourceSamples()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every pixel of the key colour in the input is fully transparent in the output; every other
// pixel is unchanged and opaque. Returns the share of the picture that the key colour covered.
double checkKeyedOut(const QString &input, const QString &output, QRgb key)
{
    // Both pictures are converted to ARGB32, so pixels compare as 32-bit values whatever each
    // file's own format, a GIF's palette included.
    const QImage before = QImage(input).convertToFormat(QImage::Format_ARGB32);
    const QImage after = QImage(output).convertToFormat(QImage::Format_ARGB32);
    if (before.isNull() || after.isNull() || before.size() != after.size()) {
        qWarning() << "unreadable or resized:" << input << output;
        // -1 marks failure; every caller requires a share of at least zero or a positive minimum,
        // so -1 fails the test.
        return -1;
    }
    qint64 keyed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb in = before.pixel(x, y);
            const QRgb out = after.pixel(x, y);
            // The input must be fully opaque, so each pixel has only two allowed outcomes:
            // transparent or unchanged.
            if (qAlpha(in) != 255) {
                qWarning() << input << "is not opaque at" << x << y;
                return -1;
            }
            // Masking with 0xFFFFFF drops alpha, so a key given without alpha, such as 0xFF00FF
            // from the test rows, still matches an opaque pixel.
            if ((in & 0xFFFFFF) == (key & 0xFFFFFF)) {
                ++keyed;
                if (qAlpha(out) != 0) {
                    qWarning() << output << "keeps the key colour at" << x << y;
                    return -1;
                }
            } else if (out != in) {
                qWarning() << output << "changed at" << x << y << Qt::hex << in << out;
                return -1;
            }
        }
    }
    // For example, a 100 by 100 picture with 6000 key-coloured pixels returns 0.6.
    return double(keyed) / (before.width() * before.height());
}

} // namespace

class TestShippedSamples : public QObject
{
    Q_OBJECT

private slots:
    void smallAndVaried();
    void drawnByTheScript();
    void eachConvertsCleanly_data();
    void eachConvertsCleanly();
    void newUserConvertsTheSamples();
};

void TestShippedSamples::smallAndVaried()
{
    const QStringList names = shippedNames();
    // Four to six files; on failure the names are listed.
    QVERIFY2(names.size() >= 4 && names.size() <= 6, qPrintable(names.join(QLatin1String(", "))));
    QStringList suffixes;
    for (const QString &name : names) {
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name)); // it would ship as a sample
        // At most 8 KiB each.
        QVERIFY2(QFileInfo(sourceSamples() + QLatin1Char('/') + name).size() <= 8 * 1024, qPrintable(name));
        suffixes.append(QFileInfo(name).suffix());
    }
    QVERIFY(suffixes.contains(QLatin1String("png")));
    QVERIFY(suffixes.contains(QLatin1String("gif")));
    // No subfolders either, hidden ones included.
    QVERIFY(QDir(sourceSamples()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestShippedSamples::drawnByTheScript()
{
    // The committed pictures are exactly what the script draws, so a change to the drawing is
    // not lost by forgetting to run it.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // The test is skipped, not failed, where python3 cannot be found.
    if (python.isEmpty())
        QSKIP("python3 is not installed; the sample script cannot be run");
    QTemporaryDir out;
    QProcess script;
    // The script gets the empty temporary folder as its only argument and draws into it.
    script.start(python, {qEnvironmentVariable("VITRELLO_SOURCE_DIR") + QLatin1String("/resources/make_samples.py"),
                          out.path()});
    QVERIFY(script.waitForFinished(60000));
    QCOMPARE(script.exitCode(), 0);
    const QStringList drawn = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    // The same set of names: the script draws no extra file and none is missing, before the bytes
    // are compared one file at a time.
    QCOMPARE(drawn, shippedNames());
    for (const QString &name : drawn)
        QVERIFY2(contents(out.filePath(name)) == contents(sourceSamples() + QLatin1Char('/') + name), qPrintable(name));
}

void TestShippedSamples::eachConvertsCleanly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<uint>("rgb");
    QTest::addColumn<double>("minimumShare");

    // colour is the recipe's colour name, rgb its pixel value for checkKeyedOut, and minimumShare
    // the least share of the picture the background must cover.
    QTest::newRow("logo") << QStringLiteral("kestrel-logo-on-white.png") << QStringLiteral("white") << 0xFFFFFFu << 0.5;
    QTest::newRow("badge") << QStringLiteral("night-badge-on-black.png") << QStringLiteral("black") << 0x000000u << 0.2;
    QTest::newRow("sprite") << QStringLiteral("robot-sprite-on-magenta.gif") << QStringLiteral("magenta") << 0xFF00FFu
                            << 0.3;
    QTest::newRow("icon") << QStringLiteral("folder-icon-on-white.gif") << QStringLiteral("white") << 0xFFFFFFu << 0.3;
    QTest::newRow("signature") << QStringLiteral("signature-on-white.png") << QStringLiteral("white") << 0xFFFFFFu
                               << 0.7;
}

void TestShippedSamples::eachConvertsCleanly()
{
    QFETCH(QString, name);
    QFETCH(QString, colour);
    QFETCH(uint, rgb);
    QFETCH(double, minimumShare);

    const QString input = sourceSamples() + QLatin1Char('/') + name;
    QVERIFY2(QFileInfo::exists(input), qPrintable(input));
    QTemporaryDir out;
    const QString output = out.filePath(name);

    // Through the converter a run uses, as a run hands it a file.
    QFile in(input);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QFile result(output);
    QVERIFY(result.open(QIODevice::WriteOnly));
    ConverterProcess converter(ConverterProcess::program(), QProcessEnvironment::systemEnvironment());
    Reply reply;
    // The lambda keeps the reply; the spy connected after it is only used to wait.
    connect(&converter, &ConverterProcess::replied, this, [&](const Reply &r) { reply = r; });
    QSignalSpy replied(&converter, &ConverterProcess::replied);
    Request request;
    request.recipe.colour = colour.toStdString();
    // The extension is taken from the name and lower-cased.
    request.extension = QFileInfo(name).suffix().toLower().toStdString();
    QVERIFY(converter.convert(in.handle(), result.handle(), request));
    QVERIFY(replied.wait(60000));
    result.close();
    QVERIFY2(reply.done, qPrintable(ConverterProcess::problem(reply)));
    // One frame, for the GIFs as well.
    QCOMPARE(reply.frames, std::size_t(1));

    const double share = checkKeyedOut(input, output, rgb);
    QVERIFY2(share >= minimumShare, qPrintable(QString::number(share)));
}

void TestShippedSamples::newUserConvertsTheSamples()
{
    // A new user starts the program, presses "Load Sample/Example Files", answers No and
    // presses "Start Converting" with every choice as it came: white goes transparent.
    Sandbox sandbox;
    const QString samples = sandbox.makeFolder(QStringLiteral("app/Samples"));
    const QStringList names = shippedNames();
    for (const QString &name : names)
        QVERIFY(QFile::copy(sourceSamples() + QLatin1Char('/') + name, samples + QLatin1Char('/') + name));

    // The models as the window builds them and its start-up fills them (tests/ui/
    // tst_form1samples.cpp goes through the window's buttons).
    ScriptedDialogs dialogs;
    FileListModel files;
    UserChoices choices;
    BusyState busy;
    RunProgress progress;
    ConversionRun run(files, choices, busy, progress, dialogs);
    // Recording and the restore calls run before loading, in the order a start-up fills the
    // models.
    SampleFiles::recordUnlessRecorded();
    choices.restoreOutputFolder();
    choices.restoreSaveIntoFolder();
    choices.restoreSaveBeside();
    choices.restoreColour();

    SampleFiles::load(files, dialogs);
    QCOMPARE(files.count(), names.size());
    // With no stored choice, the output folder is the sandbox desktop with a trailing slash.
    QCOMPARE(choices.outputFolder(), sandbox.desktopFolder() + QLatin1Char('/'));

    QSignalSpy runEnded(&run, &ConversionRun::finished);
    run.start();
    // Up to five minutes for the whole run.
    QVERIFY(runEnded.wait(300000));
    // The run tells its result; the window words it.
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(run.result().converted.size(), names.size());
    QVERIFY(run.result().failed.isEmpty());
    // Every output goes to that single folder.
    QCOMPARE(run.result().destinations, QStringList{sandbox.desktopFolder() + QLatin1Char('/')});
    for (const QString &name : names) {
        const QString output = sandbox.desktopFolder() + QLatin1Char('/') + name;
        QVERIFY2(QFileInfo::exists(output), qPrintable(output));
        const double share = checkKeyedOut(samples + QLatin1Char('/') + name, output, 0xFFFFFF);
        QVERIFY2(share >= 0, qPrintable(name));
        // Only pictures named "white" have more than 30% white; in the others, white may still
        // appear but must be transparent too, since white is the default key.
        QVERIFY2((share > 0.3) == name.contains(QLatin1String("white")), qPrintable(name));
    }
}

QTEST_MAIN(TestShippedSamples)
#include "tst_shippedsamples.moc"
