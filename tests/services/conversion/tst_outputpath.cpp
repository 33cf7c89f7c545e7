#include "services/conversion/outputpath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compares texts only, as if no file existed.
bool noFileIsAnother(const QString &, const QString &)
{
    return false;
}

} // namespace

class TestOutputPath : public QObject
{
    Q_OBJECT

private slots:
    void byText_data();
    void byText();
    void byIdentity_data();
    void byIdentity();
    void pngNameOfAListedFile_data();
    void pngNameOfAListedFile();
    void formatByContent_data();
    void formatByContent();
    void subfolderBelow_data();
    void subfolderBelow();
};

void TestOutputPath::byText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<bool>("besideInput");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("output");

    QTest::newRow("folder with /") << "/pics/logo.png" << true << false << "/out/" << "/out/logo.png";
    QTest::newRow("folder without /") << "/pics/logo.png" << true << false << "/out" << "/out/logo.png";
    QTest::newRow("folder is the input's, with /") << "/pics/logo.png" << true << false << "/pics/"
                                                   << "/pics/logo_tr.png";
    QTest::newRow("folder is the input's, without /") << "/pics/logo.png" << true << false << "/pics"
                                                      << "/pics/logo_tr.png";
    // Three "/" in a row become two: as text this is not the input (the disk says otherwise).
    QTest::newRow("folder typed with //") << "/pics/logo.png" << true << false << "/pics//" << "/pics//logo.png";
    QTest::newRow("beside, folder ignored") << "/pics/logo.png" << false << true << "/out/" << "/pics/logo_tr.png";
    QTest::newRow("beside, two dots") << "/pics/photo.final.gif" << false << true << "" << "/pics/photo.final_tr.gif";
    QTest::newRow("beside, doubled leading /") << "//server/share/a.png" << false << true << ""
                                               << "/server/share/a_tr.png";
    QTest::newRow("upper-case extension kept") << "/p/A.PNG" << false << true << "" << "/p/A_tr.PNG";
    QTest::newRow("dot in folder, none in name") << "/my.folder/photo" << false << true << ""
                                                 << "/my.folder/photo_tr";
    QTest::newRow("no extension into folder") << "/my.folder/photo" << true << false << "/out" << "/out/photo";
    QTest::newRow("hidden name without extension") << "/p/.hidden" << false << true << "" << "/p/.hidden_tr";
    QTest::newRow("name ends with a dot") << "/p/photo." << false << true << "" << "/p/photo_tr.";
    QTest::newRow("bare relative name") << "logo.png" << false << true << "" << "logo_tr.png";
    QTest::newRow("neither option: the folder box") << "/pics/logo.png" << false << false << "/out"
                                                    << "/out/logo.png";
    QTest::newRow("both options: the folder box") << "/pics/logo.png" << true << true << "/out" << "/out/logo.png";
    QTest::newRow("odd characters stay") << "/a b/$(x) [1] %d.png" << false << true << ""
                                         << "/a b/$(x) [1] %d_tr.png";
    QTest::newRow("backslash is a character") << "/p/a\\b.png" << true << false << "/o\\" << "/o\\/a\\b.png";
    // The folders kept below the output folder; beside the original they do not count.
    QTest::newRow("kept folder") << "/tree/16/logo.png" << true << false << "/out/|16" << "/out/16/logo.png";
    QTest::newRow("kept folders") << "/tree/a/b/logo.png" << true << false << "/out|a/b" << "/out/a/b/logo.png";
    QTest::newRow("kept folder, beside") << "/tree/16/logo.png" << false << true << "/out|16" << "/tree/16/logo_tr.png";
    QTest::newRow("kept folder is the input's") << "/tree/16/logo.png" << true << false << "/tree|16"
                                                << "/tree/16/logo_tr.png";
    // A format without transparency becomes PNG after every other rule.
    QTest::newRow("jpg into a folder") << "/pics/photo.jpg" << true << false << "/out" << "/out/photo.png";
    QTest::newRow("jpg beside") << "/pics/photo.jpg" << false << true << "" << "/pics/photo_tr.png";
    QTest::newRow("jpg into its own folder") << "/pics/photo.jpg" << true << false << "/pics/" << "/pics/photo_tr.png";
    QTest::newRow("JPEG in upper case") << "/p/SCAN.JPEG" << false << true << "" << "/p/SCAN_tr.png";
    QTest::newRow("jpe") << "/p/a.Jpe" << true << false << "/out" << "/out/a.png";
    QTest::newRow("jfif") << "/p/a.jfif" << false << true << "" << "/p/a_tr.png";
    QTest::newRow("progressive JPEG") << "/p/a.PJPEG" << true << false << "/out" << "/out/a.png";
    QTest::newRow("jpg before the extension") << "/p/a.jpg.gif" << true << false << "/out" << "/out/a.jpg.gif";
    QTest::newRow("jpg as a hidden name") << "/p/.jpg" << true << false << "/out" << "/out/.jpg";
}

void TestOutputPath::byText()
{
    QFETCH(QString, input);
    QFETCH(bool, intoFolder);
    QFETCH(bool, besideInput);
    QFETCH(QString, folder); // "folder|subfolder" for kept folders
    QFETCH(QString, output);
    const Destination destination{intoFolder, besideInput, folder.section(QLatin1Char('|'), 0, 0),
                                  folder.section(QLatin1Char('|'), 1)};
    QCOMPARE(OutputPathFor(input, destination, noFileIsAnother).path, output);
    // Only a name that is changed to PNG counts as saved as PNG.
    QCOMPARE(OutputPathFor(input, destination, noFileIsAnother).savedAsPng,
             !input.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) && output.endsWith(QLatin1String(".png")));
}

// Paths that differ as text but lead to the input file still get "_tr"; a "_tr" name that is
// itself the input gives no output at all.
void TestOutputPath::byIdentity_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("output");

    // Relative to the test folder; pics/logo.png is a file, link a link to pics, hard.png a
    // hard link to pics/logo.png, and loop.png a link to loop_tr.png.
    QTest::newRow("folder through a link") << "pics/logo.png" << true << "link" << "link/logo_tr.png";
    QTest::newRow("folder typed with //") << "pics/logo.png" << true << "pics//" << "pics//logo_tr.png";
    QTest::newRow("input through ..") << "pics/sub/../logo.png" << true << "pics" << "pics/logo_tr.png";
    QTest::newRow("input is a link") << "link/logo.png" << true << "pics/" << "pics/logo_tr.png";
    QTest::newRow("output name is a hard link") << "pics/logo.png" << true << "hard" << "hard/logo_tr.png";
    QTest::newRow("other file of the same name") << "pics/logo.png" << true << "other" << "other/logo.png";
    QTest::newRow("_tr name is the input itself") << "pics/loop.png" << false << "" << "";
}

void TestOutputPath::byIdentity()
{
    QFETCH(QString, input);
    QFETCH(bool, intoFolder);
    QFETCH(QString, folder);
    QFETCH(QString, output);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    QVERIFY(QDir(root).mkpath(QStringLiteral("pics/sub")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("hard")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("other")));
    QFile logo(root + QLatin1String("pics/logo.png"));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.write("x");
    logo.close();
    QFile other(root + QLatin1String("other/logo.png"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QVERIFY(QFile::link(root + QLatin1String("pics"), root + QLatin1String("link")));
    QCOMPARE(::link(QFile::encodeName(root + QLatin1String("pics/logo.png")).constData(),
                    QFile::encodeName(root + QLatin1String("hard/logo.png")).constData()),
             0);
    QFile loopTarget(root + QLatin1String("pics/loop_tr.png"));
    QVERIFY(loopTarget.open(QIODevice::WriteOnly));
    loopTarget.close();
    QVERIFY(QFile::link(QStringLiteral("loop_tr.png"), root + QLatin1String("pics/loop.png")));

    const QString expected = output.isEmpty() ? QString() : root + output;
    QCOMPARE(OutputPathFor(root + input, Destination{intoFolder, !intoFolder, root + folder}).path, expected);
}

// The PNG name of a JPEG result is held to the rule of every output: it never replaces a
// listed file.
void TestOutputPath::pngNameOfAListedFile_data()
{
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<QStringList>("listed"); // besides the input /pics/photo.jpg
    QTest::addColumn<QString>("output");

    QTest::newRow("into a folder holding a listed PNG")
        << true << QStringList{"/out/photo.png"} << "/out/photo_tr.png";
    QTest::newRow("into a folder holding both listed names")
        << true << QStringList{"/out/photo.png", "/out/photo_tr.png"} << "";
    QTest::newRow("beside a listed PNG of the same name")
        << false << QStringList{"/pics/photo.png"} << "/pics/photo_tr.png";
    QTest::newRow("beside a listed _tr PNG") << false << QStringList{"/pics/photo_tr.png"} << "";
}

void TestOutputPath::pngNameOfAListedFile()
{
    QFETCH(bool, intoFolder);
    QFETCH(QStringList, listed);
    QFETCH(QString, output);
    const TakenTest isListed = [&listed](const QString &path) { return listed.contains(path); };
    QCOMPARE(OutputPathFor(QStringLiteral("/pics/photo.jpg"), Destination{intoFolder, !intoFolder, "/out"},
                           noFileIsAnother, isListed)
                 .path,
             output);
}

void TestOutputPath::formatByContent_data()
{
    QTest::addColumn<QString>("name");       // the input in the folder "in"
    QTest::addColumn<QByteArray>("content"); // how the input begins
    QTest::addColumn<bool>("intoFolder");    // into "out", else beside the input
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("savedAsPng");

    const QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // A name that selects no format keeps the input's, which for a JPEG holds no transparency.
    QTest::newRow("JPEG without extension") << "photo" << jpeg << true << "out/photo.png" << true;
    QTest::newRow("JPEG without extension, beside") << "photo" << jpeg << false << "in/photo_tr.png" << true;
    QTest::newRow("JPEG named .dat") << "scan.dat" << jpeg << true << "out/scan.dat.png" << true;
    QTest::newRow("JPEG name ending with a dot") << "photo." << jpeg << false << "in/photo_tr.png" << true;
    QTest::newRow("JPEG as a hidden name") << ".photo" << jpeg << true << "out/.photo.png" << true;
    // A format the converter does not write is no format for the result either.
    QTest::newRow("JPEG named .pdf") << "page.pdf" << jpeg << true << "out/page.pdf.png" << true;
    // The name selects a format that holds transparency: the converter writes that one.
    QTest::newRow("JPEG named .png") << "fake.png" << jpeg << true << "out/fake.png" << false;
    QTest::newRow("JPEG named .GIF") << "fake.GIF" << jpeg << false << "in/fake_tr.GIF" << false;
    QTest::newRow("JPEG named .tif") << "fake.tif" << jpeg << true << "out/fake.tif" << false;
    QTest::newRow("PNG without extension") << "icon" << png << true << "out/icon" << false;
    QTest::newRow("PNG named .dat") << "icon.dat" << png << false << "in/icon_tr.dat" << false;
    QTest::newRow("empty file without extension") << "empty" << QByteArray() << true << "out/empty" << false;
    // Looked into without waiting for a writer that never comes.
    QTest::newRow("pipe without extension") << "pipe" << QByteArray("fifo") << true << "out/pipe" << false;
}

// A name decides the format of the result only where it names a format the converter writes;
// elsewhere the input's own format stays, and a JPEG's is turned into PNG by the name.
void TestOutputPath::formatByContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, intoFolder);
    QFETCH(QString, output);
    QFETCH(bool, savedAsPng);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    QVERIFY(QDir(root).mkpath(QStringLiteral("in")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("out")));
    QFile input(root + QLatin1String("in/") + name);
    if (content == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(input.fileName()).constData(), 0600), 0);
    } else {
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write(content + QByteArray(64, 'x'));
        input.close();
    }

    const OutputPath result =
        OutputPathFor(input.fileName(), Destination{intoFolder, !intoFolder, root + QLatin1String("out")});
    QCOMPARE(result.path, root + output);
    QCOMPARE(result.savedAsPng, savedAsPng);
}

void TestOutputPath::subfolderBelow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("addedThrough");
    QTest::addColumn<QString>("subfolder"); // "-": none

    QTest::newRow("one folder") << "/tree/16/logo.png" << "/tree/" << "16";
    QTest::newRow("added without /") << "/tree/16/logo.png" << "/tree" << "16";
    QTest::newRow("two folders") << "/tree/a/b/logo.png" << "/tree/" << "a/b";
    QTest::newRow("directly in it") << "/tree/logo.png" << "/tree/" << "";
    QTest::newRow("dots begin a name") << "/tree/..x/.hidden/logo.png" << "/tree/" << "..x/.hidden";
    QTest::newRow("odd characters") << "/tree/$(x) [1] %d/\\/logo.png" << "/tree/" << "$(x) [1] %d/\\";
    QTest::newRow("the root folder") << "/16/logo.png" << "/" << "16";
    // Paths that would climb out of the output folder, or lie elsewhere.
    QTest::newRow("..") << "/tree/../etc/logo.png" << "/tree/" << "-";
    QTest::newRow(".. at the end") << "/tree/16/../logo.png" << "/tree/" << "-";
    QTest::newRow(".") << "/tree/./logo.png" << "/tree/" << "-";
    QTest::newRow("empty name") << "/tree//16/logo.png" << "/tree/" << "-";
    QTest::newRow("another folder") << "/other/16/logo.png" << "/tree/" << "-";
    QTest::newRow("a name that begins the same") << "/treetop/logo.png" << "/tree" << "-";
    QTest::newRow("added alone") << "/tree/16/logo.png" << "" << "-";
}

void TestOutputPath::subfolderBelow()
{
    QFETCH(QString, file);
    QFETCH(QString, addedThrough);
    QFETCH(QString, subfolder);
    const std::optional<QString> below = SubfolderBelow(file, addedThrough);
    QCOMPARE(below.has_value(), subfolder != QLatin1String("-"));
    if (below)
        QCOMPARE(*below, subfolder);
}

QTEST_GUILESS_MAIN(TestOutputPath)
#include "tst_outputpath.moc"
