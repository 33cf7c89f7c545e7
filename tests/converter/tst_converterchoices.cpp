#include "convertertestkit.h"

#include "converter/converter.h"
#include "protocol/recipe.h"
#include "converter/magicksession.h"

#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace ConverterTestKit;

// The choices that refine the plain key, each against its own judge on small pictures drawn
// with ImageMagick that show the fault it mends: "only the background" against ImageMagick's
// flood fill from the border, soft edges against GEGL's colour-to-alpha, the automatic colour
// against the plain key with the colour it reports, trim against the plain key's result cropped
// to what shows.
class ConverterChoicesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onlyTheBackground_data();
    void onlyTheBackground();
    void softEdges_data();
    void softEdges();
    void softEdgesInEachFormat_data();
    void softEdgesInEachFormat();
    void automaticColour_data();
    void automaticColour();
    void trim_data();
    void trim();

private:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
};

namespace {

// Every pixel of a file's first frame, red, green, blue and alpha.
struct Pixels
{
    int width = 0;
    int height = 0;
    int depth = 16;
    QByteArray data;

    int count() const { return width * height; }
    int at(int pixel, int channel) const
    {
        const char *value = data.constData() + (pixel * 4 + channel) * depth / 8;
        return depth == 16 ? qFromLittleEndian<quint16>(value) : static_cast<unsigned char>(*value);
    }
    int alpha(int pixel) const { return at(pixel, 3); }
    bool sameAs(const Pixels &other, int pixel) const
    {
        for (int channel = 0; channel < 4; ++channel) {
            if (at(pixel, channel) != other.at(pixel, channel))
                return false;
        }
        return true;
    }
    QString shown(int pixel) const
    {
        return QStringLiteral("(%1, %2) = %3 %4 %5 %6")
            .arg(pixel % width)
            .arg(pixel / width)
            .arg(at(pixel, 0))
            .arg(at(pixel, 1))
            .arg(at(pixel, 2))
            .arg(at(pixel, 3));
    }
};

// The file's first frame; options go before the dump (-set colorspace sRGB for GEGL's results,
// which ImageMagick takes for linear light).
Pixels read(const QString &file, int depth = 16, const QStringList &options = {})
{
    Pixels pixels;
    pixels.depth = depth;
    QByteArray size;
    if (!runConverter({file + QLatin1String("[0]"), "-format", "%w %h", "info:"}, &size))
        return pixels;
    pixels.width = size.split(' ').value(0).toInt();
    pixels.height = size.split(' ').value(1).toInt();
    runConverter(QStringList{file + QLatin1String("[0]")} + options
                     + QStringList{"-depth", QString::number(depth), "rgba:-"},
                 &pixels.data);
    if (pixels.data.size() != pixels.count() * 4 * depth / 8)
        pixels.data.clear();
    return pixels;
}

Recipe recipe(const QByteArray &colour, double tolerance)
{
    Recipe made;
    made.colour = colour.toStdString();
    made.tolerance = tolerance;
    return made;
}

QStringList fuzz(double tolerance)
{
    return {"-fuzz", QString::number(tolerance) + QLatin1Char('%')};
}

// The plain key: "-fuzz N% -transparent COLOUR".
QStringList plainKey(const QByteArray &colour, double tolerance)
{
    return fuzz(tolerance) + QStringList{"-transparent", QString::fromLatin1(colour)};
}

// Only the background, as ImageMagick's flood fill from a border of the colour around the
// picture removes it.
QStringList floodFill(const QByteArray &colour, double tolerance)
{
    const QString named = QString::fromLatin1(colour);
    return QStringList{"-alpha", "set", "-bordercolor", named, "-border", "1", "-fill", "none"} + fuzz(tolerance)
           + QStringList{"-floodfill", "+0+0", named, "-shave", "1x1"};
}

// White with a red frame around white (which the frame encloses), a red shape with a hole of
// white in it, near-white (#f2f2f2, within 10 % of white) inside and outside, and white that
// touches the background only at a corner.
QStringList enclosedWhite()
{
    return {"-size", "40x30", "xc:white", "+antialias", "-fill", "red", "-draw", "rectangle 3,3 16,16",
            "-fill", "white", "-draw", "rectangle 6,6 13,13", "-fill", "#f2f2f2", "-draw", "rectangle 8,8 10,10",
            "-fill", "#f2f2f2", "-draw", "rectangle 0,20 5,29", "-fill", "blue", "-draw", "rectangle 22,4 36,24",
            "-fill", "white", "-draw", "rectangle 26,8 30,12", "-fill", "white", "-draw", "rectangle 36,24 38,27",
            "-fill", "blue", "-draw", "rectangle 37,25 39,29"};
}

// A red disc drawn smooth on white: its rim mixes red and white.
QStringList smoothDisc(const char *background = "white", const char *inside = nullptr)
{
    QStringList drawing{"-size", "40x30", QLatin1String("xc:") + QLatin1String(background), "-fill", "red",
                        "-draw", "circle 20,15 31,15"};
    if (inside)
        drawing << "-fill" << QLatin1String(inside) << "-draw" << "circle 20,15 24,15";
    return drawing;
}

bool gegl(const QString &in, const QString &out, const QByteArray &colour)
{
    QProcess process;
    process.start(QStringLiteral("gegl"), {in, "-o", out, "--", "gegl:color-to-alpha",
                                           QLatin1String("color=") + QString::fromLatin1(colour)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("gegl failed: %s", process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The pixels within 2 of a removed one, across, down or diagonally.
bool nearRemoved(const Pixels &removed, int pixel)
{
    const int x = pixel % removed.width;
    const int y = pixel / removed.width;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < removed.width && ny < removed.height
                && removed.alpha(ny * removed.width + nx) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

void ConverterChoicesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!commandLineConverter().isEmpty(), "ImageMagick's convert is needed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("gegl")).isEmpty(), "GEGL's gegl is needed (package gegl)");
    qputenv("MAGICK_TIME_LIMIT", "1");
    QVERIFY(session().ready());
    qunsetenv("MAGICK_TIME_LIMIT");
}

void ConverterChoicesTest::onlyTheBackground_data()
{
    QTest::addColumn<QStringList>("drawing");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("colour");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QByteArray>("extension");

    QTest::newRow("enclosed white, exact") << enclosedWhite() << "PNG24:in.png" << QByteArray("white") << 0.0
                                           << QByteArray("png");
    QTest::newRow("enclosed white and near-white, tolerance 10")
        << enclosedWhite() << "PNG24:in.png" << QByteArray("white") << 10.0 << QByteArray("png");
    QTest::newRow("a smooth ring around white, tolerance 25")
        << smoothDisc("white", "white") << "PNG24:in.png" << QByteArray("white") << 25.0 << QByteArray("png");
    QTest::newRow("16 bits, a blue background") << enclosedWhite() + QStringList{"-fill", "#2050c0", "-opaque", "white"}
                                                << "PNG48:in.png" << QByteArray("#2050c0") << 5.0 << QByteArray("png");
    QTest::newRow("GIF") << enclosedWhite() << "in.gif" << QByteArray("white") << 10.0 << QByteArray("gif");
    QTest::newRow("TIFF") << enclosedWhite() << "in.tif" << QByteArray("white") << 0.0 << QByteArray("tif");
}

void ConverterChoicesTest::onlyTheBackground()
{
    QFETCH(QStringList, drawing);
    QFETCH(QString, input);
    QFETCH(QByteArray, colour);
    QFETCH(double, tolerance);
    QFETCH(QByteArray, extension);

    const QString name = input.section(QLatin1Char(':'), -1);
    const QString in = path(name);
    QVERIFY(runConverter(drawing + QStringList{input.left(input.size() - name.size()) + in}));
    const QString ours = path(QLatin1String("ours.") + QString::fromLatin1(extension));
    Recipe choices = recipe(colour, tolerance);
    choices.backgroundOnly = true;
    Converter converter(session());
    QCOMPARE(convert(converter, in, ours, choices, extension).value(QByteArray()), QByteArray("done"));
    const QString theirs = path(QLatin1String("theirs.png"));
    QVERIFY(runConverter(QStringList{in} + floodFill(colour, tolerance) + QStringList{theirs}));
    const QString plain = path(QLatin1String("plain.png"));
    QVERIFY(runConverter(QStringList{in} + plainKey(colour, tolerance) + QStringList{plain}));

    const Pixels original = read(in);
    const Pixels result = read(ours);
    const Pixels expected = read(theirs);
    const Pixels everywhere = read(plain);
    QVERIFY(!original.data.isEmpty() && !result.data.isEmpty() && !expected.data.isEmpty());
    QCOMPARE(result.count(), expected.count());
    int enclosed = 0;
    for (int pixel = 0; pixel < result.count(); ++pixel) {
        const bool removed = expected.alpha(pixel) == 0;
        QVERIFY2((result.alpha(pixel) == 0) == removed, qPrintable(result.shown(pixel)));
        if (!removed)
            QVERIFY2(result.sameAs(original, pixel), qPrintable(result.shown(pixel)));
        enclosed += !removed && everywhere.alpha(pixel) == 0;
    }
    // The picture holds the colour where the plain key would remove it and this must not.
    QVERIFY(enclosed > 0);
}

void ConverterChoicesTest::softEdges_data()
{
    QTest::addColumn<QStringList>("drawing");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("colour");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("backgroundOnly");

    QTest::newRow("a smooth disc") << smoothDisc() << "PNG24:in.png" << QByteArray("white") << 0.0 << false;
    QTest::newRow("a smooth disc, tolerance 10") << smoothDisc() << "PNG24:in.png" << QByteArray("white") << 10.0
                                                 << false;
    QTest::newRow("a smooth ring around white, only the background, tolerance 10")
        << smoothDisc("white", "white") << "PNG24:in.png" << QByteArray("white") << 10.0 << true;
    QTest::newRow("a blurred square on blue-grey")
        << QStringList{"-size", "40x30", "xc:#3070a0", "-fill", "#f0c020", "-draw", "rectangle 10,8 29,21",
                       "-blur", "0x1.5"}
        << "PNG24:in.png" << QByteArray("#3070a0") << 5.0 << false;
    QTest::newRow("16 bits, only the background")
        << smoothDisc("white", "white") << "PNG48:in.png" << QByteArray("white") << 5.0 << true;
}

// Removed pixels are transparent; the band within 2 pixels of them, less the colour that the
// subject encloses, is what GEGL's colour-to-alpha makes of it within 1/255; everything else
// stays as it was.
void ConverterChoicesTest::softEdges()
{
    QFETCH(QStringList, drawing);
    QFETCH(QString, input);
    QFETCH(QByteArray, colour);
    QFETCH(double, tolerance);
    QFETCH(bool, backgroundOnly);

    // GEGL takes a PNG's gamma and chromaticity for a colour space of the picture's own (a plain
    // power curve) and moves the colour it is given into it; with only the sRGB mark it works,
    // as the converter does, on the stored values.
    const QString name = input.section(QLatin1Char(':'), -1);
    const QString in = path(name);
    QVERIFY(runConverter(drawing + QStringList{"-define", "png:exclude-chunks=chrm,gama",
                                               input.left(input.size() - name.size()) + in}));
    const QString ours = path(QStringLiteral("ours.png"));
    Recipe choices = recipe(colour, tolerance);
    choices.backgroundOnly = backgroundOnly;
    choices.softEdges = true;
    Converter converter(session());
    QCOMPARE(convert(converter, in, ours, choices, "png").value(QByteArray()), QByteArray("done"));

    const QString within = path(QStringLiteral("within.png"));
    QVERIFY(runConverter(QStringList{in} + plainKey(colour, tolerance) + QStringList{within}));
    const QString removedFile = path(QStringLiteral("removed.png"));
    QVERIFY(runConverter(QStringList{in} + (backgroundOnly ? floodFill(colour, tolerance) : plainKey(colour, tolerance))
                         + QStringList{removedFile}));
    const QString unmixed = path(QStringLiteral("gegl.png"));
    QVERIFY(gegl(in, unmixed, colour));

    const Pixels original = read(in);
    const Pixels result = read(ours);
    const Pixels withinTolerance = read(within);
    const Pixels removed = read(removedFile);
    const Pixels expected = read(unmixed, 16, {"-set", "colorspace", "sRGB"});
    QVERIFY(!result.data.isEmpty() && !expected.data.isEmpty() && !removed.data.isEmpty());
    QCOMPARE(result.count(), original.count());
    QCOMPARE(expected.count(), original.count());
    constexpr int OneIn255 = 257;
    int partial = 0;
    for (int pixel = 0; pixel < result.count(); ++pixel) {
        const QString where = result.shown(pixel) + QLatin1String(", GEGL ") + expected.shown(pixel);
        if (removed.alpha(pixel) == 0) {
            QVERIFY2(result.alpha(pixel) == 0, qPrintable(where));
        } else if (withinTolerance.alpha(pixel) != 0 && nearRemoved(removed, pixel)) {
            QVERIFY2(qAbs(result.alpha(pixel) - expected.alpha(pixel)) <= OneIn255, qPrintable(where));
            for (int channel = 0; channel < 3 && expected.alpha(pixel) > 0; ++channel)
                QVERIFY2(qAbs(result.at(pixel, channel) - expected.at(pixel, channel)) <= OneIn255, qPrintable(where));
            partial += result.alpha(pixel) > 0 && result.alpha(pixel) < 65535;
        } else {
            QVERIFY2(result.sameAs(original, pixel), qPrintable(where));
        }
    }
    // The fixture has a rim that the plain key leaves opaque.
    QVERIFY(partial > 0);
}

void ConverterChoicesTest::softEdgesInEachFormat_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QString>("kept"); // what the format keeps of transparency: all, whether, none

    QTest::newRow("TIFF") << "PNG24:in.png" << QByteArray("tif") << "all";
    QTest::newRow("BMP") << "PNG24:in.png" << QByteArray("bmp") << "all";
    QTest::newRow("ICO") << "PNG24:in.png" << QByteArray("ico") << "all";
    QTest::newRow("GIF") << "PNG24:in.png" << QByteArray("gif") << "whether";
    QTest::newRow("GIF from GIF") << "in.gif" << QByteArray("gif") << "whether";
    QTest::newRow("png8") << "PNG24:in.png" << QByteArray("png8") << "whether";
    QTest::newRow("png24") << "PNG24:in.png" << QByteArray("png24") << "whether";
    QTest::newRow("JPEG") << "PNG24:in.png" << QByteArray("jpg") << "none";
    QTest::newRow("BMP3") << "PNG24:in.png" << QByteArray("bmp3") << "none";
}

// Against the PNG result, which keeps every level (checked against GEGL above): a format that
// keeps only whether a pixel is transparent has it transparent below half its opacity and its
// un-mixed colour above; one that keeps no transparency shows the plain key's result.
void ConverterChoicesTest::softEdgesInEachFormat()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, extension);
    QFETCH(QString, kept);

    const QString name = input.section(QLatin1Char(':'), -1);
    const QString in = path(name);
    const QString prefix = input.left(input.size() - name.size());
    QVERIFY(runConverter(smoothDisc() + QStringList{prefix + in}));
    Recipe choices = recipe("white", 10);
    choices.backgroundOnly = true;
    choices.softEdges = true;
    const QString ours = path(QLatin1String("ours.") + QString::fromLatin1(extension));
    const QString reference = path(QStringLiteral("reference.png"));
    Converter converter(session());
    QCOMPARE(convert(converter, in, ours, choices, extension).value(QByteArray()), QByteArray("done"));
    QCOMPARE(convert(converter, in, reference, choices, "png").value(QByteArray()), QByteArray("done"));

    const Pixels result = read(ours, 8);
    const Pixels expected = read(reference, 8);
    QVERIFY(!result.data.isEmpty() && !expected.data.isEmpty());
    QCOMPARE(result.count(), expected.count());
    if (kept == QLatin1String("none")) {
        const QString theirs = path(QLatin1String("theirs.") + QString::fromLatin1(extension));
        QVERIFY(runConverter(QStringList{in} + plainKey("white", 10) + QStringList{theirs}));
        QCOMPARE(result.data, read(theirs, 8).data);
        return;
    }
    int partial = 0;
    for (int pixel = 0; pixel < result.count(); ++pixel) {
        const QString where = result.shown(pixel) + QLatin1String(", PNG ") + expected.shown(pixel);
        const int alpha = expected.alpha(pixel);
        partial += alpha > 0 && alpha < 255;
        const int shownAlpha = kept == QLatin1String("all") ? alpha : alpha < 128 ? 0 : 255;
        QVERIFY2(result.alpha(pixel) == shownAlpha, qPrintable(where));
        for (int channel = 0; channel < 3 && shownAlpha > 0; ++channel)
            QVERIFY2(result.at(pixel, channel) == expected.at(pixel, channel), qPrintable(where));
    }
    QVERIFY(partial > 0);
}

void ConverterChoicesTest::automaticColour_data()
{
    QTest::addColumn<QStringList>("drawing");
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QByteArray>("found"); // empty: no colour covers half of the border

    const QStringList subject{"-fill", "red", "-draw", "rectangle 10,8 29,21", "-fill", "white", "-draw",
                              "rectangle 14,12 17,15"};
    // A blue border sprinkled with two shades of it, each within 3 % of it but not of each
    // other: together they are more of the ring than the blue itself.
    QStringList noisy{"-size", "40x30", "xc:#2040a0"};
    for (int x = 0; x < 40; ++x) {
        const char *shade = x % 3 == 0 ? "#2040a0" : x % 3 == 1 ? "#2444a4" : "#1c3c9c";
        noisy << "-fill" << shade << "-draw" << QStringLiteral("point %1,0").arg(x) << "-draw"
              << QStringLiteral("point %1,29").arg(x) << "-draw" << QStringLiteral("point 0,%1").arg(x % 30)
              << "-draw" << QStringLiteral("point 39,%1").arg((x + 7) % 30);
    }
    QTest::newRow("a white border") << QStringList{"-size", "40x30", "xc:white"} + subject << "PNG24:in.png" << 0.0
                                    << QByteArray("#ffffff");
    QTest::newRow("a noisy border, tolerance 3") << noisy + subject << "PNG24:in.png" << 3.0 << QByteArray("#2040a0");
    QTest::newRow("a noisy border, exact: no colour covers half") << noisy + subject << "PNG24:in.png" << 0.0
                                                                  << QByteArray();
    // Red on the left 18 columns, green on the rest: green is 72 of the ring's 136 pixels.
    const QStringList twoColours{"-size", "40x30", "xc:#00ff00", "-fill", "red", "-draw", "rectangle 0,0 17,29"};
    QTest::newRow("a border of two colours, one more than half") << twoColours + subject << "PNG24:in.png" << 0.0
                                                                 << QByteArray("#00ff00");
    QTest::newRow("a border of two colours, neither half")
        << twoColours + QStringList{"-fill", "blue", "-draw", "rectangle 38,0 39,29"} << "PNG24:in.png" << 0.0
        << QByteArray();
    QTest::newRow("16 bits") << QStringList{"-size", "40x30", "xc:#ffff00"} + subject << "PNG48:in.png" << 0.0
                             << QByteArray("#ffff00");
    QTest::newRow("GIF") << QStringList{"-size", "40x30", "xc:white"} + subject << "in.gif" << 5.0
                         << QByteArray("#ffffff");
}

void ConverterChoicesTest::automaticColour()
{
    QFETCH(QStringList, drawing);
    QFETCH(QString, input);
    QFETCH(double, tolerance);
    QFETCH(QByteArray, found);

    const QString name = input.section(QLatin1Char(':'), -1);
    const QString in = path(name);
    QVERIFY(runConverter(drawing + QStringList{input.left(input.size() - name.size()) + in}));
    const QString ours = path(QStringLiteral("ours.png"));
    Converter converter(session());
    const QMap<QByteArray, QByteArray> reply = convert(converter, in, ours, recipe("auto", tolerance), "png");
    if (found.isEmpty()) {
        QCOMPARE(reply.value(QByteArray()), QByteArray("failed"));
        QCOMPARE(reply.value("reason"), QByteArray("no-background-colour"));
        return;
    }
    QCOMPARE(reply.value(QByteArray()), QByteArray("done"));
    QCOMPARE(reply.value("colour"), found);
    const QString theirs = path(QStringLiteral("theirs.png"));
    QVERIFY(runConverter(QStringList{in} + plainKey(found, tolerance) + QStringList{theirs}));
    QCOMPARE(read(ours).data, read(theirs).data);
}

void ConverterChoicesTest::trim_data()
{
    QTest::addColumn<QStringList>("drawing");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QRect>("kept");

    const QStringList offCentre{"-size", "48x32", "xc:white", "-fill", "red", "-draw", "rectangle 10,5 19,14",
                                "-fill", "white", "-draw", "point 12,7"};
    QTest::newRow("a square off the centre") << offCentre << "PNG24:in.png" << QByteArray("png") << QRect(10, 5, 10, 10);
    QTest::newRow("a page offset") << offCentre + QStringList{"-repage", "60x40+5+3"} << "PNG32:in.png"
                                   << QByteArray("png") << QRect(10, 5, 10, 10);
    QTest::newRow("nothing but the colour") << QStringList{"-size", "16x16", "xc:white"} << "PNG24:in.png"
                                            << QByteArray("png") << QRect(0, 0, 1, 1);
    QTest::newRow("nothing of the colour") << QStringList{"-size", "16x12", "xc:red"} << "PNG24:in.png"
                                           << QByteArray("png") << QRect(0, 0, 16, 12);
    // Each frame's own rectangle differs; the frames keep their places in one rectangle.
    QTest::newRow("an animation")
        << QStringList{"-delay", "10", "(", "-size", "48x32", "xc:white", "-fill", "red", "-draw",
                       "rectangle 4,6 9,11", ")", "(", "-size", "48x32", "xc:white", "-fill", "blue", "-draw",
                       "rectangle 20,3 29,8", ")", "(", "-size", "48x32", "xc:white", "-fill", "green", "-draw",
                       "rectangle 12,14 17,20", ")", "-layers", "Optimize"}
        << "in.gif" << QByteArray("gif") << QRect(4, 3, 26, 18);
}

// The plain key's result, every frame cropped to the rectangle, with no page offset.
void ConverterChoicesTest::trim()
{
    QFETCH(QStringList, drawing);
    QFETCH(QString, input);
    QFETCH(QByteArray, extension);
    QFETCH(QRect, kept);

    const QString name = input.section(QLatin1Char(':'), -1);
    const QString in = path(name);
    QVERIFY(runConverter(drawing + QStringList{input.left(input.size() - name.size()) + in}));
    const QString ours = path(QLatin1String("ours.") + QString::fromLatin1(extension));
    Recipe choices = recipe("white", 0);
    choices.trim = true;
    Converter converter(session());
    QCOMPARE(convert(converter, in, ours, choices, extension).value(QByteArray()), QByteArray("done"));

    const QString theirs = path(QLatin1String("theirs.") + QString::fromLatin1(extension));
    const QString box = QStringLiteral("%1x%2+%3+%4").arg(kept.width()).arg(kept.height()).arg(kept.x()).arg(kept.y());
    const bool animation = ConverterTestKit::frames(in).count('\n') > 1;
    QVERIFY(runConverter(QStringList{in, animation ? "-coalesce" : "+repage", "+repage", "-transparent", "white", "-crop",
                                     box, "+repage", "-set", "dispose", "Background", theirs}));
    // Each frame as it shows fills the whole canvas, which has the rectangle's size.
    QByteArray geometry;
    QVERIFY(runConverter({ours, "-coalesce", "-format", "%g\\n", "info:"}, &geometry));
    const QByteArray whole = QStringLiteral("%1x%2+0+0\n").arg(kept.width()).arg(kept.height()).toLatin1();
    QCOMPARE(geometry, whole.repeated(ConverterTestKit::frames(theirs).count('\n')));
    QCOMPARE(shownPixels(ours), shownPixels(theirs));
}

QTEST_GUILESS_MAIN(ConverterChoicesTest)
#include "tst_converterchoices.moc"
