#include "convertertestkit.h"

#include "converter/converter.h"
#include "converter/filedeadline.h"
#include "converter/gifwriter.h"
#include "converter/magickhandles.h"
#include "converter/magicksession.h"
#include "converter/pngwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <png.h>
#include <webp/demux.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace ConverterTestKit;

// The converter must give exactly what "convert IN [-fuzz N%] -transparent COLOUR OUT" gives:
// the same format, every frame, and every pixel of it. The command-line converter draws each
// input and makes the reference; both results are compared pixel by pixel. An animation must
// play as its frames painted in full: every frame as it shows, with the delays and the loop
// count of the original.
class ConverterPixelsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsCommandLine_data();
    void sameAsCommandLine();
    void pngResultsReadBack_data();
    void pngResultsReadBack();
    void pngResultsComeFromTheWriter();
    void sixteenBitPngNoLarger();
    void animationsPlayAsPainted_data();
    void animationsPlayAsPainted();
    void webPAnimationPlaysAsPainted();
    void paletteAnimationsKeepTheirColours_data();
    void paletteAnimationsKeepTheirColours();
    void sameBytesOnEveryRun_data();
    void sameBytesOnEveryRun();

private:
    // A row of either table, converted by the converter under test.
    struct ConvertedRow
    {
        QString in;     // the drawn input; empty when it could not be drawn
        QString ours;   // our result
        QString theirs; // where the command line's reference goes, with the same extension
        QByteArray colour;
        double fuzz = 0;
        QMap<QByteArray, QByteArray> reply;
    };
    // Reads the columns both tables share (drawing, input, colour, fuzz, extension), draws the
    // input in folder and converts it.
    ConvertedRow convertRow(const QTemporaryDir &folder) const;

    QTemporaryDir m_dir;
};

namespace {

// A scene with the colour to make transparent (white), colours that must stay, a patch next
// to white (#fefefe) that only a tolerance takes, and a grey whose every channel is exactly a
// quarter of one more than the largest quantum away from white in 16-bit pictures
// (rgb(75%,75%,75%)): a tolerance of 25% takes it only when computed as the command line does.
QStringList scene()
{
    return {"-size", "48x32", "xc:white", "-fill", "red", "-draw", "rectangle 4,4 19,27",
            "-fill", "#00ff00", "-draw", "circle 34,16 40,16", "-fill", "#fefefe", "-draw", "rectangle 22,2 26,6",
            "-fill", "rgb(75%,75%,75%)", "-draw", "rectangle 22,20 26,26"};
}

// The same scene with colours moved, for the other frames of animations and pages.
QStringList otherScene(const char *background)
{
    return {"(", "-size", "48x32", QString::fromLatin1("xc:") + QLatin1String(background), "-fill", "white",
            "-draw", "rectangle 10,10 30,20", "-fill", "blue", "-draw", "point 2,2", ")"};
}

QStringList framesOf(const QStringList &first, const QStringList &second, const QStringList &third = {})
{
    return QStringList{"("} + first + QStringList{")"} + second + third;
}

// Three frames on red, stored as ImageMagick's optimiser stores them: the first in full, the
// others as the rectangles that change, with the pixels they leave as they were transparent.
// White (the colour to make transparent) lies in a square that the later frames never repaint,
// and a blue square turns white in the third frame, over which that frame is partial and
// transparent elsewhere. A near-white dot (#f4f4f4) that only a tolerance takes appears in
// the second frame and stays, unrepainted, in the third.
QStringList optimisedAnimation()
{
    const QStringList first{"-size", "48x32", "xc:red", "-fill", "white", "-draw", "rectangle 4,4 13,13",
                            "-fill", "blue", "-draw", "rectangle 30,4 39,13"};
    const QStringList second = first + QStringList{"-fill", "lime", "-draw", "rectangle 20,20 25,25",
                                                   "-fill", "#f4f4f4", "-draw", "rectangle 40,24 43,27"};
    const QStringList third = first + QStringList{"-fill", "white", "-draw", "rectangle 30,4 39,13",
                                                  "-fill", "lime", "-draw", "rectangle 22,20 27,25",
                                                  "-fill", "#f4f4f4", "-draw", "rectangle 40,24 43,27"};
    return QStringList{"-loop", "3", "-delay", "10", "("} + first + QStringList{")", "-delay", "20", "("} + second
           + QStringList{")", "-delay", "30", "("} + third + QStringList{")", "-layers", "Optimize"};
}

// Three frames of 1536 colours each (red across, green down), a white square moving: more
// colours than a GIF palette holds, for a lossless WebP.
QStringList manyColoursAnimation()
{
    return {"-delay", "10", "(", "-size", "48x32", "xc:", "-channel", "R", "-fx", "i/w", "-channel", "G",
            "-fx", "j/h", "+channel", "-fill", "white", "-draw", "rectangle 4,4 13,13", ")",
            "(", "-clone", "0", "-fill", "white", "-draw", "rectangle 30,10 39,19", ")",
            "(", "-clone", "0", "-fill", "white", "-draw", "rectangle 16,20 25,29", ")",
            "-define", "webp:lossless=true"};
}

// A dithered picture of 60 colours with a white square, kept under the name "base" for the
// frames drawn after it in the same command.
QStringList ditheredBase()
{
    return {"-seed", "5", "-size", "48x32", "plasma:", "-dither", "FloydSteinberg", "-colors", "60", "+antialias",
            "-fill", "white", "-draw", "rectangle 4,4 15,15", "-write", "mpr:base", "+delete"};
}

// A frame of many colours (a plasma between two colours, dithered to 200 of them) with a white
// square at left, top.
QStringList plasmaFrame(const char *seed, const char *colours, int left, int top)
{
    return {"(", "-seed", seed, "-size", "48x32", QLatin1String("plasma:") + QLatin1String(colours), "-dither",
            "FloydSteinberg", "-colors", "200", "+antialias", "-fill", "white", "-draw",
            QStringLiteral("rectangle %1,%2 %3,%4").arg(left).arg(top).arg(left + 11).arg(top + 11), ")"};
}

struct PaletteAnimation
{
    const char *name;
    QStringList drawing;
    bool cropped; // the result stores only what changes: smaller than its full frames
};

// Palette GIFs as they come, each frame of at most 256 colours: one palette for every frame,
// shapes moving over a dithered picture and stored as ImageMagick's optimiser stores them; a
// palette of its own for each frame, more colours together than one palette holds; frames with
// transparent pixels of their own; every disposal; white that moves over what an earlier frame
// shows, which the result must not show through it.
QList<PaletteAnimation> paletteAnimations()
{
    return {
        {"GIF, one palette, shapes moving over a dithered picture",
         ditheredBase()
             + QStringList{"-loop", "2", "-delay", "10", "mpr:base", "(", "mpr:base", "-fill", "navy", "-draw",
                           "circle 30,16 36,16", ")", "-delay", "25", "(", "mpr:base", "-fill", "navy", "-draw",
                           "circle 36,20 42,20", "-fill", "#e07020", "-draw", "rectangle 20,24 28,30", ")",
                           "-layers", "Optimize"},
         true},
        {"GIF, a palette each frame",
         QStringList{"-delay", "10"} + plasmaFrame("1", "red-yellow", 4, 4) + plasmaFrame("2", "blue-cyan", 20, 8)
             + plasmaFrame("3", "green-magenta", 30, 16),
         false},
        {"GIF, transparent pixels of its own, white and red changing places",
         {"-delay", "10", "(", "-size", "48x32", "xc:none", "-fill", "white", "-draw", "rectangle 2,2 20,20",
          "-fill", "red", "-draw", "rectangle 24,2 40,20", ")",
          "(", "-size", "48x32", "xc:none", "-fill", "red", "-draw", "rectangle 2,2 20,20",
          "-fill", "white", "-draw", "rectangle 24,2 40,20", ")",
          "(", "-size", "48x32", "xc:none", "-fill", "red", "-draw", "rectangle 6,10 24,28",
          "-fill", "white", "-draw", "rectangle 28,10 44,28", ")"},
         false},
        {"GIF, every disposal",
         {"-loop", "0", "-delay", "10", "-dispose", "None", "-size", "48x32", "xc:white", "-fill", "red",
          "-draw", "rectangle 4,4 19,27", "-fill", "blue", "-draw", "rectangle 30,10 40,20",
          "-dispose", "Background", "(", "-size", "12x10", "xc:green", "-fill", "white", "-draw",
          "rectangle 2,2 6,6", "-set", "page", "+6+6", ")",
          "-dispose", "Previous", "(", "-size", "14x12", "xc:white", "-fill", "yellow", "-draw",
          "rectangle 0,0 6,5", "-set", "page", "+28+8", ")",
          "-dispose", "None", "(", "-size", "10x8", "xc:white", "-fill", "magenta", "-draw", "point 3,3",
          "-set", "page", "+2+20", ")",
          "-dispose", "Undefined", "(", "-size", "8x8", "xc:cyan", "-set", "page", "+36+2", ")"},
         false},
        {"GIF, white moving over a dithered picture",
         ditheredBase()
             + QStringList{"-delay", "10", "(", "mpr:base", "-fill", "white", "-draw", "rectangle 34,18 43,27", ")",
                           "(", "mpr:base", "-fill", "white", "-draw", "rectangle 28,18 37,27", ")",
                           "(", "mpr:base", "-fill", "white", "-draw", "rectangle 22,16 31,25", ")",
                           "(", "mpr:base", "-fill", "white", "-draw", "rectangle 16,14 25,23", ")",
                           "-layers", "Optimize"},
         false},
    };
}

// An everyday picture of any size, down to a single pixel: white with a red block, a green
// disc and a band of colours running from blue to yellow (16-bit steps in a 16-bit picture).
QStringList sceneOfSize(int width, int height)
{
    QStringList drawing{"-size", QStringLiteral("%1x%2").arg(width).arg(height), "xc:white"};
    if (width < 8 || height < 8)
        return drawing;
    drawing << "-fill" << "red" << "-draw" << QStringLiteral("rectangle 1,1 %1,%2").arg(width / 4).arg(height / 2)
            << "-fill" << "#00ff00" << "-draw"
            << QStringLiteral("circle %1,%2 %3,%2").arg(width * 2 / 3).arg(height / 3).arg(width * 2 / 3 + width / 8)
            << "(" << "-size" << QStringLiteral("%1x%2").arg(width).arg(height / 4) << "gradient:blue-yellow" << ")"
            << "-geometry" << QStringLiteral("+0+%1").arg(height - height / 4) << "-composite";
    return drawing;
}

// Where two pixel dumps of 16-bit RGBA differ first; empty when they do not.
QString firstDifference(const QByteArray &ours, const QByteArray &expected)
{
    if (ours.size() != expected.size())
        return QStringLiteral("%1 bytes instead of %2").arg(ours.size()).arg(expected.size());
    for (int i = 0; i < ours.size(); i += 8) {
        if (ours.mid(i, 8) != expected.mid(i, 8))
            return QStringLiteral("pixel %1 differs: %2 instead of %3")
                .arg(i / 8)
                .arg(QString::fromLatin1(ours.mid(i, 8).toHex()), QString::fromLatin1(expected.mid(i, 8).toHex()));
    }
    return QString();
}

// Draws the row's input into folder; the file's name, without a format prefix.
QString drawn(const QStringList &drawing, const QString &input, const QString &folder)
{
    const QString name = input.section(QLatin1Char(':'), -1);
    const QString prefix = input.left(input.size() - name.size());
    return runConverter(drawing + QStringList{prefix + folder + name}) ? folder + name : QString();
}

// A WebP animation as libwebp plays it: the alpha of every frame as it shows, 8 bits a pixel.
QByteArray playedAlpha(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    const WebPData data{reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder, &info)) {
        WebPAnimDecoderDelete(decoder);
        return {};
    }
    QByteArray alpha;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t *rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp))
            break;
        for (uint32_t pixel = 0; pixel < info.canvas_width * info.canvas_height; ++pixel)
            alpha += char(rgba[4 * pixel + 3]);
    }
    WebPAnimDecoderDelete(decoder);
    return alpha;
}

// A PNG file as libpng reads it: its header's choices, whether it carries a time of writing
// (tIME, or text under a "date:" key), and every pixel expanded to 16-bit RGBA, big-endian.
struct LibpngPicture
{
    bool read = false;
    int colourType = -1;
    int depth = 0;
    bool transparencyChunk = false; // tRNS
    bool stamped = false;
    QByteArray pixels;
};

void readWithLibpng(std::FILE *file, LibpngPicture &picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Everything that a failure (a long jump back here) must free is made before it.
    std::vector<png_bytep> rows;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        picture.colourType = png_get_color_type(png, info);
        picture.depth = png_get_bit_depth(png, info);
        picture.transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        png_set_expand(png);
        png_set_expand_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        if (png_get_rowbytes(png, info) == std::size_t(width) * 8) {
            picture.pixels.resize(qsizetype(width) * height * 8);
            for (png_uint_32 y = 0; y < height; ++y)
                rows.push_back(reinterpret_cast<png_bytep>(picture.pixels.data()) + std::size_t(y) * width * 8);
            png_read_image(png, rows.data());
            // The chunks after the rows, which hold a time of writing as often as those before.
            png_read_end(png, info);
            png_textp texts = nullptr;
            const int count = png_get_text(png, info, &texts, nullptr);
            for (int i = 0; i < count; ++i)
                picture.stamped = picture.stamped || QByteArray(texts[i].key).startsWith("date:");
            picture.stamped = picture.stamped || png_get_valid(png, info, PNG_INFO_tIME) != 0;
            picture.read = true;
        }
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
}

LibpngPicture readWithLibpng(const QString &path)
{
    LibpngPicture picture;
    if (std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb")) {
        readWithLibpng(file, picture);
        std::fclose(file);
    }
    return picture;
}

// "[-fuzz N%] -transparent COLOUR", as the command line is told what the converter is asked.
QStringList painting(const QByteArray &colour, double fuzz)
{
    QStringList arguments;
    if (fuzz > 0)
        arguments << QStringLiteral("-fuzz") << QString::number(fuzz) + QLatin1Char('%');
    return arguments << QStringLiteral("-transparent") << QString::fromLatin1(colour);
}

} // namespace

ConverterPixelsTest::ConvertedRow ConverterPixelsTest::convertRow(const QTemporaryDir &folder) const
{
    QFETCH(QStringList, drawing);
    QFETCH(QString, input);
    QFETCH(QByteArray, colour);
    QFETCH(double, fuzz);
    QFETCH(QByteArray, extension);

    ConvertedRow row;
    row.colour = colour;
    row.fuzz = fuzz;
    const QString path = folder.path() + QLatin1Char('/');
    row.in = drawn(drawing, input, path);
    if (row.in.isEmpty())
        return row;
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + QString::fromLatin1(extension);
    row.ours = path + QLatin1String("ours") + suffix;
    row.theirs = path + QLatin1String("theirs") + suffix;
    Converter converter(session());
    row.reply = convert(converter, row.in, row.ours, colour, fuzz, extension);
    return row;
}

void ConverterPixelsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!commandLineConverter().isEmpty(), "ImageMagick's convert is needed");
    // ImageMagick's own time limit counts from the process's first picture and then ends the
    // process; the converter lifts it, or these tests, which take longer, would end with it.
    // (Only this process's ImageMagick sees it: the command-line converter would end too.)
    qputenv("MAGICK_TIME_LIMIT", "1");
    QVERIFY(session().ready());
    qunsetenv("MAGICK_TIME_LIMIT");
}

void ConverterPixelsTest::sameAsCommandLine_data()
{
    QTest::addColumn<QStringList>("drawing"); // convert's arguments, without the file
    QTest::addColumn<QString>("input");       // the file, with a format prefix when needed
    QTest::addColumn<QByteArray>("colour");
    QTest::addColumn<double>("fuzz");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<int>("frames");

    const QStringList alpha = scene() + QStringList{"-alpha", "set", "-fill", "rgba(0,0,255,0.5)", "-draw", "rectangle 30,22 44,30"};
    QTest::newRow("PNG, 8 bits") << scene() << "PNG24:in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 1;
    QTest::newRow("PNG, 16 bits") << scene() << "PNG48:in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 1;
    QTest::newRow("PNG, grey") << scene() + QStringList{"-colorspace", "Gray"} << "in.png" << QByteArray("white")
                               << 0.0 << QByteArray("png") << 1;
    QTest::newRow("PNG, palette") << scene() << "PNG8:in.png" << QByteArray("red") << 0.0 << QByteArray("png") << 1;
    QTest::newRow("PNG, with alpha") << alpha << "PNG32:in.png" << QByteArray("blue") << 0.0 << QByteArray("png") << 1;
    QTest::newRow("GIF") << scene() << "in.gif" << QByteArray("white") << 0.0 << QByteArray("gif") << 1;
    QTest::newRow("GIF, with transparency")
        << QStringList{"-size", "48x32", "xc:none", "-fill", "white", "-draw", "rectangle 2,2 20,20", "-fill", "red",
                       "-draw", "rectangle 24,2 40,20"}
        << "in.gif" << QByteArray("white") << 0.0 << QByteArray("gif") << 1;
    QTest::newRow("JPEG") << scene() << "in.jpg" << QByteArray("white") << 0.0 << QByteArray("jpg") << 1;
    QTest::newRow("BMP") << scene() << "in.bmp" << QByteArray("white") << 0.0 << QByteArray("bmp") << 1;
    QTest::newRow("TIFF, little-endian") << scene() + QStringList{"-endian", "LSB"} << "in.tif" << QByteArray("white")
                                         << 0.0 << QByteArray("tif") << 1;
    QTest::newRow("TIFF, big-endian, two pages")
        << QStringList{"-endian", "MSB"} + framesOf(scene(), otherScene("green")) << "in.tiff" << QByteArray("white")
        << 0.0 << QByteArray("tiff") << 2;
    QTest::newRow("BigTIFF") << scene() << "TIFF64:in.tif" << QByteArray("white") << 0.0 << QByteArray("tif") << 1;
    QTest::newRow("WebP") << scene() << "in.webp" << QByteArray("white") << 0.0 << QByteArray("webp") << 1;
    QTest::newRow("ICO, two sizes") << scene() + QStringList{"-define", "icon:auto-resize=32,16"} << "in.ico"
                                    << QByteArray("white") << 0.0 << QByteArray("ico") << 2;
    QTest::newRow("GIF written as PNG") << scene() << "in.gif" << QByteArray("white") << 0.0 << QByteArray("png") << 1;
    QTest::newRow("PNG written as png8") << scene() << "PNG24:in.png" << QByteArray("red") << 0.0 << QByteArray("png8") << 1;
    QTest::newRow("an extension ImageMagick does not know") << scene() << "PNG24:in.png" << QByteArray("white") << 0.0
                                                            << QByteArray("bak") << 1;
    QTest::newRow("a colour as #rrggbb") << scene() << "PNG24:in.png" << QByteArray("#ff0000") << 0.0 << QByteArray("png") << 1;
    QTest::newRow("a colour as #rrrrggggbbbb, 16 bits")
        << scene() << "PNG48:in.png" << QByteArray("#ffff00000000") << 0.0 << QByteArray("png") << 1;
    QTest::newRow("fuzz 5") << scene() << "PNG24:in.png" << QByteArray("white") << 5.0 << QByteArray("png") << 1;
    QTest::newRow("fuzz 25, 16 bits") << scene() << "PNG48:in.png" << QByteArray("white") << 25.0 << QByteArray("png") << 1;

    // Everyday pictures of every format at several sizes, among them those whose pixels fill
    // exactly 64 KiB (128 x 128 at 32 bits) or just short of it, and a single pixel; every
    // kind of picture at the 64 KiB size.
    struct Kind
    {
        const char *name;
        QStringList options; // convert's options after the drawing
        const char *input;
        const char *extension;
        bool everySize;
    };
    const QList<Kind> kinds{
        {"PNG, 8 bits", {}, "PNG24:in.png", "png", true},
        {"PNG, 16 bits", {}, "PNG48:in.png", "png", true},
        {"PNG, palette", {}, "PNG8:in.png", "png", false},
        {"PNG, grey", {"-colorspace", "Gray", "-depth", "8"}, "in.png", "png", false},
        {"PNG, 16-bit grey", {"-colorspace", "Gray", "-depth", "16"}, "in.png", "png", false},
        {"GIF", {}, "in.gif", "gif", true},
        {"JPEG", {}, "in.jpg", "jpg", true},
        {"JPEG, grey", {"-colorspace", "Gray"}, "in.jpg", "jpg", false},
        {"BMP", {}, "in.bmp", "bmp", true},
        {"BMP, palette", {"-type", "Palette"}, "BMP3:in.bmp", "bmp", false},
        {"TIFF, 8 bits", {"-depth", "8"}, "in.tif", "tif", true},
        {"TIFF, 16 bits", {"-depth", "16"}, "in.tif", "tif", true},
        {"TIFF, grey", {"-colorspace", "Gray", "-depth", "8"}, "in.tif", "tif", false},
        {"TIFF, palette", {"-type", "Palette"}, "in.tif", "tif", false},
        {"WebP", {}, "in.webp", "webp", true},
        {"WebP, lossless", {"-define", "webp:lossless=true"}, "in.webp", "webp", false},
        {"ICO", {}, "in.ico", "ico", true},
    };
    const QSize fullBlock(128, 128);
    for (const QSize &size : {QSize(1, 1), QSize(128, 127), fullBlock, QSize(200, 200)}) {
        const QString sized = QStringLiteral(", %1x%2").arg(size.width()).arg(size.height());
        for (const Kind &kind : kinds) {
            if (kind.everySize || size == fullBlock)
                QTest::newRow(qPrintable(kind.name + sized))
                    << sceneOfSize(size.width(), size.height()) + kind.options << kind.input << QByteArray("white")
                    << 0.0 << QByteArray(kind.extension) << 1;
        }
    }
    // Every other compression ImageMagick writes TIFF with here (RLE is PackBits; Group4 makes
    // the picture black and white). Not Fax: ImageMagick writes a fax picture with transparency
    // as one that neither it nor libtiff reads back.
    const QList<std::pair<const char *, const char *>> compressions{
        {"LZW", "8"}, {"LZW", "16"}, {"Zip", "8"}, {"Zip", "16"}, {"JPEG", "8"},
        {"RLE", "8"}, {"LZMA", "8"}, {"Zstd", "8"}, {"Group4", "8"}};
    for (const auto &[compression, depth] : compressions)
        QTest::newRow(qPrintable(QStringLiteral("TIFF, %1, %2 bits, 128x128").arg(QLatin1String(compression), QLatin1String(depth))))
            << sceneOfSize(fullBlock.width(), fullBlock.height()) + QStringList{"-depth", depth, "-compress", compression}
            << "in.tif" << QByteArray("white") << 0.0 << QByteArray("tif") << 1;
}

void ConverterPixelsTest::sameAsCommandLine()
{
    QFETCH(int, frames);

    const QTemporaryDir folder(m_dir.path() + QLatin1String("/row-XXXXXX"));
    const ConvertedRow row = convertRow(folder);
    QVERIFY(!row.in.isEmpty());
    QCOMPARE(row.reply.value(QByteArray()), QByteArray("done"));
    QCOMPARE(row.reply.value("frames").toInt(), frames);
    const QString &ours = row.ours;
    const QString &theirs = row.theirs;

    QVERIFY(runConverter(QStringList{row.in} + painting(row.colour, row.fuzz) + QStringList{theirs}));

    const QByteArray expectedFrames = ConverterTestKit::frames(theirs);
    QCOMPARE(expectedFrames.count('\n'), frames);
    QCOMPARE(ConverterTestKit::frames(ours), expectedFrames);
    const QByteArray expectedPixels = pixels(theirs);
    QVERIFY(!expectedPixels.isEmpty());
    const QString difference = firstDifference(pixels(ours), expectedPixels);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// PNG results are written by the converter's own writer (see PngWriter) in every bit depth and
// colour type ImageMagick chooses for them: each must be the choice the command line makes, a
// file libpng reads without a complaint, and the command line's pixels, read by libpng and by
// ImageMagick; none carries a time of writing.
void ConverterPixelsTest::pngResultsReadBack_data()
{
    QTest::addColumn<QStringList>("drawing");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("colour");
    QTest::addColumn<double>("fuzz");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<int>("colourType"); // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("transparencyChunk"); // tRNS

    const QStringList twoColours{"-size", "48x32", "xc:red", "-fill", "blue", "-draw", "rectangle 4,4 19,27",
                                 "-type", "Palette"};
    const QStringList redAndWhite{"-size", "48x32", "xc:red", "-fill", "white", "-draw", "rectangle 4,4 19,27",
                                  "-type", "Palette"};
    const QStringList sixColours{"-size", "48x32", "xc:red", "-fill", "white", "-draw", "rectangle 4,4 19,27",
                                 "-fill", "blue", "-draw", "circle 34,16 40,16", "-fill", "yellow", "-draw",
                                 "rectangle 30,2 40,6", "-fill", "navy", "-draw", "rectangle 2,28 10,30",
                                 "-fill", "orange", "-draw", "point 1,1"};
    const QStringList sixtyColours{"-seed", "3", "-size", "48x32", "plasma:", "-dither", "FloydSteinberg", "-colors",
                                   "60", "-fill", "white", "-draw", "rectangle 4,4 15,15"};
    const QStringList greys{"-size", "48x32", "gradient:gray20-gray90", "-colorspace", "Gray"};
    const QStringList whiteToBlack{"-size", "48x32", "gradient:white-black", "-colorspace", "Gray"};
    const QStringList fourGreys{"-size", "48x32", "xc:black", "-fill", "#555555", "-draw", "rectangle 4,4 19,27",
                                "-fill", "#aaaaaa", "-draw", "rectangle 20,4 30,27", "-fill", "white", "-draw",
                                "point 1,1", "-colorspace", "Gray"};
    const QStringList sixGreys = fourGreys + QStringList{"-fill", "gray20", "-draw", "point 2,2", "-fill", "gray40",
                                                        "-draw", "point 3,3"};
    const QStringList blackAndWhite{"-size", "48x32", "xc:black", "-fill", "white", "-draw", "rectangle 4,4 19,27",
                                    "-colorspace", "Gray"};
    const QStringList plasma{"-seed", "3", "-size", "48x32", "plasma:", "-fill", "white", "-draw",
                             "rectangle 4,4 15,15"};
    // Bands whose rows are best filtered by each of the row filters in turn: ramps across rows
    // that start anywhere (Sub), ramps down columns that start anywhere (Up), a plane (Paeth).
    const QStringList bands{"-size", "64x48", "xc:", "-fx",
                            "j<16 ? (i/64 + (j*j%7)/7)/2 : j<32 ? (j/48 + (i*i%5)/5)/2 : (i+j)/112",
                            "-fill", "red", "-draw", "point 0,0", "-fill", "white", "-draw", "rectangle 2,2 5,5"};
    // Larger than one IDAT chunk of the writer holds, compressed.
    const QStringList largePlasma{"-seed", "4", "-size", "700x500", "plasma:", "-fill", "white", "-draw",
                                  "rectangle 40,40 200,150", "-depth", "16"};

    QTest::newRow("palette, 2 bits") << twoColours << "in.png" << QByteArray("black") << 0.0 << QByteArray("png") << 3 << 2 << false;
    QTest::newRow("palette, 2 bits, tRNS") << redAndWhite << "in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 3 << 2 << true;
    QTest::newRow("palette, 4 bits") << sixColours << "PNG8:in.png" << QByteArray("black") << 0.0 << QByteArray("png") << 3 << 4 << false;
    QTest::newRow("palette, 4 bits, tRNS") << sixColours << "PNG8:in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 3 << 4 << true;
    QTest::newRow("palette, 8 bits") << sixtyColours << "PNG8:in.png" << QByteArray("black") << 0.0 << QByteArray("png") << 3 << 8 << false;
    QTest::newRow("palette, 8 bits, tRNS") << sixtyColours << "PNG8:in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 3 << 8 << true;
    QTest::newRow("palette, 8 bits, tRNS, fuzz 10") << sixtyColours << "PNG8:in.png" << QByteArray("white") << 10.0 << QByteArray("png8") << 3 << 8 << true;
    QTest::newRow("grey, 1 bit") << blackAndWhite << "in.png" << QByteArray("none") << 0.0 << QByteArray("png") << 0 << 1 << false;
    QTest::newRow("grey, 2 bits, tRNS") << fourGreys << "in.png" << QByteArray("black") << 0.0 << QByteArray("png") << 0 << 2 << true;
    QTest::newRow("grey, 4 bits, tRNS") << sixGreys << "in.png" << QByteArray("black") << 0.0 << QByteArray("png") << 0 << 4 << true;
    QTest::newRow("grey, 8 bits") << greys + QStringList{"-depth", "8"} << "in.png" << QByteArray("black") << 0.0 << QByteArray("png") << 0 << 8 << false;
    QTest::newRow("grey, 16 bits") << greys + QStringList{"-depth", "16"} << "in.png" << QByteArray("black") << 0.0 << QByteArray("png") << 0 << 16 << false;
    QTest::newRow("grey and alpha, 8 bits") << whiteToBlack + QStringList{"-depth", "8"} << "in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 4 << 8 << false;
    QTest::newRow("grey and alpha, 16 bits") << whiteToBlack + QStringList{"-depth", "16"} << "in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 4 << 16 << false;
    QTest::newRow("RGB, 8 bits, tRNS") << plasma << "PNG24:in.png" << QByteArray("white") << 0.0 << QByteArray("png24") << 2 << 8 << true;
    QTest::newRow("RGB, 16 bits, tRNS") << plasma << "PNG48:in.png" << QByteArray("white") << 0.0 << QByteArray("png48") << 2 << 16 << true;
    QTest::newRow("RGBA, 8 bits") << plasma << "PNG24:in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 6 << 8 << false;
    QTest::newRow("RGBA, 8 bits, fuzz 10") << plasma << "PNG24:in.png" << QByteArray("white") << 10.0 << QByteArray("png") << 6 << 8 << false;
    QTest::newRow("RGBA, 8 bits, png32") << plasma << "PNG24:in.png" << QByteArray("white") << 0.0 << QByteArray("png32") << 6 << 8 << false;
    QTest::newRow("RGBA, 16 bits") << plasma << "PNG48:in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 6 << 16 << false;
    QTest::newRow("RGBA, 16 bits, fuzz 10") << plasma << "PNG48:in.png" << QByteArray("white") << 10.0 << QByteArray("png") << 6 << 16 << false;
    QTest::newRow("RGBA, 8 bits, every filter, png32") << bands + QStringList{"-depth", "8"} << "in.png" << QByteArray("white") << 0.0 << QByteArray("png32") << 6 << 8 << false;
    QTest::newRow("RGBA, 16 bits, every filter") << bands + QStringList{"-depth", "16"} << "in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 6 << 16 << false;
    // What the preview asks for.
    QTest::newRow("RGBA, 16 bits, png64") << plasma << "PNG24:in.png" << QByteArray("white") << 0.0 << QByteArray("png64") << 6 << 16 << false;
    QTest::newRow("RGBA, 16 bits, several IDAT chunks") << largePlasma << "in.png" << QByteArray("white") << 0.0 << QByteArray("png") << 6 << 16 << false;
    QTest::newRow("JPEG written as PNG") << plasma << "in.jpg" << QByteArray("white") << 10.0 << QByteArray("png") << 6 << 8 << false;
}

void ConverterPixelsTest::pngResultsReadBack()
{
    QFETCH(int, colourType);
    QFETCH(int, depth);
    QFETCH(bool, transparencyChunk);

    const QTemporaryDir folder(m_dir.path() + QLatin1String("/row-XXXXXX"));
    const ConvertedRow row = convertRow(folder);
    QVERIFY(!row.in.isEmpty());
    QCOMPARE(row.reply.value(QByteArray()), QByteArray("done"));
    QVERIFY(runConverter(QStringList{row.in} + painting(row.colour, row.fuzz) + QStringList{row.theirs}));

    const LibpngPicture theirs = readWithLibpng(row.theirs);
    QVERIFY(theirs.read);
    QCOMPARE(theirs.colourType, colourType);
    QCOMPARE(theirs.depth, depth);
    QCOMPARE(theirs.transparencyChunk, transparencyChunk);
    const LibpngPicture ours = readWithLibpng(row.ours);
    QVERIFY2(ours.read, "libpng cannot read the result");
    QCOMPARE(ours.colourType, colourType);
    QCOMPARE(ours.depth, depth);
    QCOMPARE(ours.transparencyChunk, transparencyChunk);
    QVERIFY(!ours.stamped);
    QVERIFY2(ours.pixels == theirs.pixels, qPrintable(firstDifference(ours.pixels, theirs.pixels)));

    QCOMPARE(ConverterTestKit::frames(row.ours), ConverterTestKit::frames(row.theirs));
    const QByteArray expectedPixels = pixels(row.theirs);
    QVERIFY(!expectedPixels.isEmpty());
    const QString difference = firstDifference(pixels(row.ours), expectedPixels);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A PNG result is the writer's file, not ImageMagick's encoder's (which compresses with zlib,
// several times slower): the same bytes as the writer gives for the painted picture.
void ConverterPixelsTest::pngResultsComeFromTheWriter()
{
    const QTemporaryDir row(m_dir.path() + QLatin1String("/row-XXXXXX"));
    const QString folder = row.path() + QLatin1Char('/');
    const QString in = drawn(scene(), "PNG24:in.png", folder);
    QVERIFY(!in.isEmpty());
    const QString ours = folder + QLatin1String("ours.png");
    Converter converter(session());
    QCOMPARE(convert(converter, in, ours, "white", 0, "png").value(QByteArray()), QByteArray("done"));
    QFile result(ours);
    QVERIFY(result.open(QIODevice::ReadOnly));

    const Wand painted(NewMagickWand(), &DestroyMagickWand);
    QVERIFY(MagickReadImage(painted.get(), QFile::encodeName(in).constData()));
    const Colour white(NewPixelWand(), &DestroyPixelWand);
    QVERIFY(PixelSetColor(white.get(), "white"));
    QVERIFY(MagickTransparentPaintImage(painted.get(), white.get(), 0.0, 0.0, MagickFalse));
    QVERIFY(MagickSetImageFormat(painted.get(), "PNG"));
    QVERIFY(MagickSetOption(painted.get(), "png:exclude-chunk", "date,time"));
    char *written = nullptr;
    std::size_t length = 0;
    std::FILE *file = ::open_memstream(&written, &length);
    QVERIFY(file);
    const bool wrote = PngWriter().write(painted.get(), file);
    std::fclose(file);
    const QByteArray expected(written, qsizetype(length));
    std::free(written);
    QVERIFY(wrote);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(result.readAll(), expected);
}

// In 16-bit samples the low bytes are close to noise; a writer that chose each row's filter by
// all bytes alike let them drown the picture and wrote photo-like 16-bit pictures larger than
// the command line does with zlib.
void ConverterPixelsTest::sixteenBitPngNoLarger()
{
    const QTemporaryDir row(m_dir.path() + QLatin1String("/row-XXXXXX"));
    const QString folder = row.path() + QLatin1Char('/');
    const QString in = drawn(QStringList{"-seed", "4", "-size", "700x500", "plasma:", "-fill", "white", "-draw",
                                         "rectangle 40,40 200,150", "-depth", "16"},
                             "in.png", folder);
    QVERIFY(!in.isEmpty());
    const QString ours = folder + QLatin1String("ours.png");
    const QString theirs = folder + QLatin1String("theirs.png");
    Converter converter(session());
    QCOMPARE(convert(converter, in, ours, "white", 0, "png").value(QByteArray()), QByteArray("done"));
    QVERIFY(runConverter(QStringList{in} + painting("white", 0) + QStringList{theirs}));
    QCOMPARE(readWithLibpng(ours).depth, 16);
    QVERIFY2(QFileInfo(ours).size() <= QFileInfo(theirs).size(),
             qPrintable(QStringLiteral("%1 bytes against %2").arg(QFileInfo(ours).size()).arg(QFileInfo(theirs).size())));
}

void ConverterPixelsTest::animationsPlayAsPainted_data()
{
    QTest::addColumn<QStringList>("drawing");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("colour");
    QTest::addColumn<double>("fuzz");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<bool>("cropped"); // the result stores only what changes: smaller than its full frames

    // Full frames: the white that becomes transparent in the second and third frames covers
    // red and white of the first.
    const QStringList full = QStringList{"-delay", "10"} + framesOf(scene(), otherScene("red"), otherScene("yellow"));

    QTest::newRow("GIF, full frames") << full << "in.gif" << QByteArray("white") << 0.0 << QByteArray("gif") << false;
    QTest::newRow("GIF, full frames, no extension") << full << "in.gif" << QByteArray("white") << 0.0 << QByteArray() << false;
    QTest::newRow("GIF, full frames, fuzz 20") << full << "in.gif" << QByteArray("white") << 20.0 << QByteArray("gif") << false;
    // A red square moving over the colour: the result's later frames are cropped to the
    // square and put back what was under them when they go.
    QTest::newRow("GIF, a shape moving over the colour")
        << QStringList{"-loop", "0", "-delay", "10", "(", "-size", "48x32", "xc:white", "-fill", "red", "-draw",
                       "rectangle 4,4 13,13", ")", "-delay", "20", "(", "-size", "48x32", "xc:white", "-fill", "red",
                       "-draw", "rectangle 14,4 23,13", ")", "-delay", "30", "(", "-size", "48x32", "xc:white",
                       "-fill", "red", "-draw", "rectangle 24,14 33,23", ")", "-layers", "Optimize"}
        << "in.gif" << QByteArray("white") << 0.0 << QByteArray("gif") << true;
    QTest::newRow("GIF, optimised") << optimisedAnimation() << "in.gif" << QByteArray("white") << 0.0 << QByteArray("gif") << false;
    QTest::newRow("GIF, optimised, fuzz 5") << optimisedAnimation() << "in.gif" << QByteArray("white") << 5.0
                                            << QByteArray("gif") << false;
    QTest::newRow("GIF, optimised, a colour the later frames repaint")
        << optimisedAnimation() << "in.gif" << QByteArray("lime") << 0.0 << QByteArray("gif") << false;
    for (const PaletteAnimation &animation : paletteAnimations())
        QTest::newRow(animation.name) << animation.drawing << "in.gif" << QByteArray("white") << 0.0
                                      << QByteArray("gif") << animation.cropped;
    QTest::newRow("WebP, animated, written as GIF")
        << optimisedAnimation() + QStringList{"-define", "webp:lossless=true"} << "in.webp" << QByteArray("white") << 0.0
        << QByteArray("gif") << false;
    // More colours in a frame than a GIF holds: the GIF encoder reduces them, so no cropped
    // file plays the painted frames, and the full frames are written as the reference is.
    QTest::newRow("WebP of many colours, written as GIF")
        << manyColoursAnimation() << "in.webp" << QByteArray("white") << 0.0 << QByteArray("gif") << false;
}

void ConverterPixelsTest::animationsPlayAsPainted()
{
    QFETCH(bool, cropped);

    const QTemporaryDir folder(m_dir.path() + QLatin1String("/row-XXXXXX"));
    const ConvertedRow row = convertRow(folder);
    QVERIFY(!row.in.isEmpty());
    const int frames = int(ConverterTestKit::frames(row.in).count('\n'));
    QCOMPARE_GT(frames, 2);
    QCOMPARE(row.reply.value(QByteArray()), QByteArray("done"));
    QCOMPARE(row.reply.value("frames").toInt(), frames);
    const QString &ours = row.ours;
    const QString &theirs = row.theirs;

    // The frames as they show, painted, each written in full and cleared after it is shown, so
    // that the reference plays exactly the painted frames.
    QVERIFY(runConverter(QStringList{row.in, "-coalesce"} + painting(row.colour, row.fuzz)
                         + QStringList{"-set", "dispose", "Background", theirs}));

    const QByteArray expectedFrames = shownFrames(theirs);
    QCOMPARE(expectedFrames.count('\n'), frames);
    QCOMPARE(shownFrames(ours), expectedFrames);
    if (cropped)
        QCOMPARE_LT(QFileInfo(ours).size(), QFileInfo(theirs).size());
    const QByteArray expectedPlayback = playback(row.in);
    QVERIFY(expectedPlayback.contains("Delay:"));
    QCOMPARE(playback(ours), expectedPlayback);
    const QByteArray expectedPixels = shownPixels(theirs);
    QVERIFY(!expectedPixels.isEmpty());
    const QString difference = firstDifference(shownPixels(ours), expectedPixels);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Viewers that clear to the background colour show the same.
    const QString qtDifference = firstDifference(qtShownPixels(ours), expectedPixels);
    QVERIFY2(qtDifference.isEmpty(), qPrintable(qtDifference));
}

// A WebP result is encoded with loss, so its colours cannot be compared; where it is
// transparent can. ImageMagick's WebP encoder draws each frame over the one before, so a frame
// that does not clear after it is shown lets the next frame's painted pixels show it. (Its
// frame durations and loop count are its own: ImageMagick 6 does not keep them in WebP.)
void ConverterPixelsTest::webPAnimationPlaysAsPainted()
{
    const QTemporaryDir row(m_dir.path() + QLatin1String("/row-XXXXXX"));
    const QString folder = row.path() + QLatin1Char('/');
    const QString in = drawn(optimisedAnimation() + QStringList{"-define", "webp:lossless=true"}, "in.webp", folder);
    QVERIFY(!in.isEmpty());
    const QString ours = folder + QLatin1String("ours.webp");

    Converter converter(session());
    const QMap<QByteArray, QByteArray> reply = convert(converter, in, ours, "white", 0, "webp");
    QCOMPARE(reply.value(QByteArray()), QByteArray("done"));
    QCOMPARE(reply.value("frames").toInt(), 3);

    QByteArray painted;
    QVERIFY(runConverter({in, "-coalesce", "-transparent", "white", "-alpha", "extract", "-depth", "8", "gray:-"},
                         &painted));
    QCOMPARE(painted.size(), 3 * 48 * 32);
    const QByteArray played = playedAlpha(ours);
    QCOMPARE(played.size(), painted.size());
    const int differs = int(std::mismatch(played.cbegin(), played.cend(), painted.cbegin(), painted.cend()).first
                            - played.cbegin());
    QVERIFY2(played == painted, qPrintable(QStringLiteral("frame %1, pixel %2 differs")
                                              .arg(differs / (48 * 32) + 1)
                                              .arg(differs % (48 * 32))));
}

// A palette animation is written in its own colours (see GifWriter), not handed to
// ImageMagick's encoder, which chooses the colours anew and takes many times as long: the
// converter's result is the writer's file, and the writer takes every palette animation.
// (Whether the file plays as painted is for the table above.)
void ConverterPixelsTest::paletteAnimationsKeepTheirColours_data()
{
    QTest::addColumn<QStringList>("drawing");
    for (const PaletteAnimation &animation : paletteAnimations())
        QTest::newRow(animation.name) << animation.drawing;
}

void ConverterPixelsTest::paletteAnimationsKeepTheirColours()
{
    QFETCH(QStringList, drawing);

    const QTemporaryDir row(m_dir.path() + QLatin1String("/row-XXXXXX"));
    const QString folder = row.path() + QLatin1Char('/');
    const QString in = drawn(drawing, "in.gif", folder);
    QVERIFY(!in.isEmpty());
    const QString ours = folder + QLatin1String("ours.gif");
    Converter converter(session());
    QCOMPARE(convert(converter, in, ours, "white", 0, "gif").value(QByteArray()), QByteArray("done"));
    QFile result(ours);
    QVERIFY(result.open(QIODevice::ReadOnly));

    // The frames as the converter paints them.
    const Wand read(NewMagickWand(), &DestroyMagickWand);
    QVERIFY(MagickReadImage(read.get(), QFile::encodeName(in).constData()));
    MagickResetIterator(read.get());
    const Wand painted(MagickCoalesceImages(read.get()), &DestroyMagickWand);
    QVERIFY(painted);
    const Colour white(NewPixelWand(), &DestroyPixelWand);
    QVERIFY(PixelSetColor(white.get(), "white"));
    MagickResetIterator(painted.get());
    while (MagickNextImage(painted.get()))
        QVERIFY(MagickTransparentPaintImage(painted.get(), white.get(), 0.0, 0.0, MagickFalse));

    const FileDeadline deadline(std::chrono::minutes(1));
    const std::vector<unsigned char> file = GifWriter(deadline).write(painted.get());
    QVERIFY(!file.empty());
    QCOMPARE(result.readAll(), QByteArray(reinterpret_cast<const char *>(file.data()), qsizetype(file.size())));
}

// The same picture and choices give the same bytes every time: a result carries no time of
// writing (TIFF has a tag for it, which the converter leaves out even when the original has it).
void ConverterPixelsTest::sameBytesOnEveryRun_data()
{
    QTest::addColumn<QStringList>("drawing");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QByteArray>("stamp"); // the original's time of writing

    const QByteArray none;
    const QByteArray stamp("2020:01:01 10:00:00");
    QTest::newRow("GIF") << scene() << "in.gif" << QByteArray("gif") << none;
    QTest::newRow("GIF animation") << optimisedAnimation() << "in.gif" << QByteArray("gif") << none;
    QTest::newRow("GIF animation of a palette each frame") << paletteAnimations().at(1).drawing << "in.gif"
                                                           << QByteArray("gif") << none;
    // Written by ImageMagick's encoder, which chooses 256 of the colours.
    QTest::newRow("GIF animation of many colours") << manyColoursAnimation() << "in.webp" << QByteArray("gif")
                                                   << none;
    // Written by the converter's PNG writer; ImageMagick's encoder would put the time of
    // writing in.
    QTest::newRow("PNG") << scene() << "PNG24:in.png" << QByteArray("png") << none;
    QTest::newRow("PNG, palette") << scene() << "PNG8:in.png" << QByteArray("png") << none;
    QTest::newRow("PNG, 16 bits, as the preview asks") << scene() << "PNG48:in.png" << QByteArray("png64") << none;
    QTest::newRow("TIFF") << scene() << "in.tif" << QByteArray("tif") << none;
    QTest::newRow("TIFF with a time of writing")
        << scene() + QStringList{"-define", "tiff:timestamp=" + QString::fromLatin1(stamp)} << "in.tif"
        << QByteArray("tif") << stamp;
    QTest::newRow("TIFF, two pages") << framesOf(scene(), otherScene("green")) << "in.tiff" << QByteArray("tiff")
                                     << none;
}

void ConverterPixelsTest::sameBytesOnEveryRun()
{
    QFETCH(QStringList, drawing);
    QFETCH(QString, input);
    QFETCH(QByteArray, extension);
    QFETCH(QByteArray, stamp);

    const QTemporaryDir row(m_dir.path() + QLatin1String("/row-XXXXXX"));
    const QString folder = row.path() + QLatin1Char('/');
    const QString in = drawn(drawing, input, folder);
    QVERIFY(!in.isEmpty());
    QByteArray original;
    QVERIFY(runConverter({in + QLatin1String("[0]"), "-format", "%[tiff:timestamp]", "info:"}, &original));
    QCOMPARE(original, stamp);

    QList<QByteArray> results;
    for (const char *name : {"first.", "second."}) {
        const QString out = folder + QLatin1String(name) + QString::fromLatin1(extension);
        Converter converter(session());
        QCOMPARE(convert(converter, in, out, "white", 0, extension).value(QByteArray()), QByteArray("done"));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        results.append(file.readAll());
        QByteArray stamps;
        QVERIFY(runConverter({out, "-format", "%[tiff:timestamp]", "info:"}, &stamps));
        QCOMPARE(stamps, QByteArray());
    }
    QVERIFY(!results.first().isEmpty());
    QVERIFY(results.first() == results.last());
}

QTEST_GUILESS_MAIN(ConverterPixelsTest)
#include "tst_converterpixels.moc"
