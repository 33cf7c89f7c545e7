#include "convertertestkit.h"

#include "converter/converter.h"
#include "converter/magickapi.h"
#include "converter/magicksession.h"
#include "protocol/reply.h"
#include "protocol/request.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace ConverterTestKit;

// What the converter refuses: bytes that are no picture of the formats it converts (however
// they are named), pictures larger than its limits (however little they weigh), outputs in
// formats it does not write, and files it cannot read or write. Each refusal has its reason,
// leaves the output empty, and the converter goes on converting.
class ConverterRefusalsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void bombs_data();
    void bombs();
    void headersAsDecoded_data();
    void headersAsDecoded();
    void limitsInForce_data();
    void limitsInForce();
    void unreadableInput_data();
    void unreadableInput();
    void fullDisk();
    void tooSlow();

private:
    // Converts the file and checks the reply's reason and that nothing was written.
    QMap<QByteArray, QByteArray> refuse(const QString &input, const QByteArray &extension, const QByteArray &reason);
    void convertsAGoodFile();

    QTemporaryDir m_dir;
    QString m_picture;
    QString m_animation;
    QString m_output;
};

namespace {

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

QByteArray littleEndian(quint64 value, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()));
    return bigEndian(quint32(data.size())) + body + bigEndian(quint32(crc));
}

QByteArray pngHeader(quint32 width, quint32 height)
{
    // 8-bit grey
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", bigEndian(width) + bigEndian(height) + QByteArray("\x08\0\0\0\0", 5));
}

// A real decompression bomb: a grey PNG of width x height black pixels, which deflate packs into
// a few hundred KB.
QByteArray pngBomb(quint32 width, quint32 height)
{
    z_stream stream{};
    deflateInit(&stream, 9);
    const QByteArray row(int(width) + 1, '\0'); // the filter byte, then the pixels
    QByteArray packed;
    char buffer[65536];
    for (quint32 y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            packed.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return pngHeader(width, height) + pngChunk("IDAT", packed) + pngChunk("IEND", QByteArray());
}

QByteArray gif(quint16 width, quint16 height, int frames)
{
    QByteArray bytes = "GIF89a" + littleEndian(width, 2) + littleEndian(height, 2) + QByteArray("\0\0\0", 3);
    for (int i = 0; i < frames; ++i)
        bytes += ',' + littleEndian(0, 4) + littleEndian(width, 2) + littleEndian(height, 2)
                 + QByteArray("\0\x02\x02\x44\x01\0", 6);
    return bytes + ';';
}

QByteArray jpeg(quint16 width, quint16 height)
{
    const QByteArray frame = QByteArray("\x08", 1) + bigEndian(height).right(2) + bigEndian(width).right(2)
                             + QByteArray("\x01\x01\x11\0", 4);
    return QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20) + "\xff\xc0"
           + bigEndian(quint32(frame.size() + 2)).right(2) + frame + "\xff\xd9";
}

QByteArray bmp(qint32 width, qint32 height)
{
    return "BM" + littleEndian(54, 4) + littleEndian(0, 4) + littleEndian(54, 4) + littleEndian(40, 4)
           + littleEndian(quint32(width), 4) + littleEndian(quint32(height), 4) + littleEndian(1, 2)
           + littleEndian(24, 2) + QByteArray(24, '\0');
}

QByteArray tiff(quint32 width, quint32 height)
{
    const auto entry = [](quint16 tag, quint32 value) {
        return littleEndian(tag, 2) + littleEndian(4, 2) + littleEndian(1, 4) + littleEndian(value, 4);
    };
    return QByteArray("II*\0", 4) + littleEndian(8, 4) + littleEndian(2, 2) + entry(256, width) + entry(257, height) + littleEndian(0, 4);
}

QByteArray webp(quint32 width, quint32 height)
{
    const QByteArray canvas = littleEndian(0, 4) + littleEndian(width - 1, 3) + littleEndian(height - 1, 3);
    const QByteArray body = "WEBPVP8X" + littleEndian(quint32(canvas.size()), 4) + canvas;
    return "RIFF" + littleEndian(quint32(body.size()), 4) + body;
}

QByteArray icoOfPng(const QByteArray &png)
{
    return littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(1, 2) + QByteArray("\0\0\0\0", 4)
           + littleEndian(1, 2) + littleEndian(32, 2) + littleEndian(quint32(png.size()), 4) + littleEndian(22, 4) + png;
}

// A little-endian TIFF of 8 x 6 grey pixels (white, with a dark pixel), whose directory begins
// with the given width and height entries (tag, type, value), in that order.
struct TiffEntry
{
    quint16 tag;
    quint16 type;
    quint32 value;
};

QByteArray tiffWithSizes(const QList<TiffEntry> &sizes)
{
    QList<TiffEntry> entries = sizes;
    const quint32 count = quint32(entries.size() + 7);
    const quint32 pixels = 8 + 2 + 12 * count + 4;
    entries += {{258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, pixels}, {277, 3, 1}, {278, 3, 6}, {279, 4, 48}};
    QByteArray bytes = QByteArray("II*\0", 4) + littleEndian(8, 4) + littleEndian(count, 2);
    for (const TiffEntry &entry : entries)
        bytes += littleEndian(entry.tag, 2) + littleEndian(entry.type, 2) + littleEndian(1, 4) + littleEndian(entry.value, 4);
    QByteArray image(48, '\xff');
    image[9] = '\x20';
    return bytes + littleEndian(0, 4) + image;
}

// 2 MB of TIFF directories that overlap: one every 8 bytes, each of 3854 entries that lie
// over the entries of the next ones, linked one to the next (a chain of 250,000).
QByteArray overlappingTiffChain()
{
    constexpr int Size = 2 << 20;
    constexpr quint32 Entries = 0x0f0e;
    constexpr quint32 First = 8;
    QByteArray bytes(Size, '\x0f');
    bytes.replace(0, 8, QByteArray("II*\0", 4) + littleEndian(First, 4));
    for (quint32 directory = First;; directory += 8) {
        const quint32 next = directory + 2 + 12 * Entries;
        if (next + 4 > quint32(Size))
            break;
        bytes.replace(int(directory), 2, littleEndian(Entries, 2));
        bytes.replace(int(next), 4, littleEndian(directory + 8, 4));
    }
    return bytes;
}

// A GIF of frames of width x height on a logical screen of its own size.
QByteArray gifOnScreen(quint16 screenWidth, quint16 screenHeight, quint16 width, quint16 height, int frames)
{
    QByteArray bytes = "GIF89a" + littleEndian(screenWidth, 2) + littleEndian(screenHeight, 2) + QByteArray("\0\0\0", 3);
    for (int i = 0; i < frames; ++i)
        bytes += ',' + littleEndian(0, 4) + littleEndian(width, 2) + littleEndian(height, 2)
                 + QByteArray("\0\x02\x02\x44\x01\0", 6);
    return bytes + ';';
}

// The bytes with more put in before the first place that holds marker.
QByteArray inserted(QByteArray bytes, const QByteArray &marker, const QByteArray &more)
{
    return bytes.insert(bytes.indexOf(marker), more);
}

// A 1 x 1 bitmap with its pixel.
QByteArray bmpPixel()
{
    return bmp(1, 1).replace(2, 4, littleEndian(58, 4)) + QByteArray("\x10\x20\x30\0", 4);
}

QByteArray svg()
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
           "<rect width=\"40\" height=\"30\" fill=\"white\"/></svg>\n";
}

} // namespace

void ConverterRefusalsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!commandLineConverter().isEmpty(), "ImageMagick's convert is needed");
    QVERIFY(session().ready());
    m_picture = m_dir.filePath(QStringLiteral("good.png"));
    m_animation = m_dir.filePath(QStringLiteral("animation.gif"));
    m_output = m_dir.filePath(QStringLiteral("output"));
    QVERIFY(runConverter({"-size", "8x6", "xc:white", "-fill", "red", "-draw", "point 2,2", m_picture}));
    QVERIFY(runConverter({"-size", "8x6", "xc:white", "xc:red", "xc:blue", m_animation}));
}

QMap<QByteArray, QByteArray> ConverterRefusalsTest::refuse(const QString &input, const QByteArray &extension,
                                                           const QByteArray &reason)
{
    Converter converter(session());
    const QMap<QByteArray, QByteArray> reply = convert(converter, input, m_output, "white", 0, extension);
    [&] {
        QCOMPARE(reply.value(QByteArray()), QByteArray("failed"));
        QCOMPARE(reply.value("reason"), reason);
        QCOMPARE(QFileInfo(m_output).size(), 0);
    }();
    return reply;
}

void ConverterRefusalsTest::convertsAGoodFile()
{
    Converter converter(session());
    QCOMPARE(convert(converter, m_picture, m_output).value(QByteArray()), QByteArray("done"));
    QVERIFY(QFileInfo(m_output).size() > 0);
}

void ConverterRefusalsTest::refused_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the drawn file named by source
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("frames");

    const QByteArray none;
    QTest::newRow("SVG") << svg() << "picture.svg" << none << QByteArray("not-a-picture") << none << none;
    QTest::newRow("SVG named .png") << svg() << "picture.png" << none << QByteArray("not-a-picture") << none << none;
    QTest::newRow("MVG") << QByteArray("push graphic-context\nviewbox 0 0 40 30\nfill white\nrectangle 0,0 40,30\n"
                                       "pop graphic-context\n")
                         << "picture.mvg" << none << QByteArray("not-a-picture") << none << none;
    QTest::newRow("PostScript") << QByteArray("%!PS-Adobe-3.0\nnewpath 0 0 moveto 40 30 lineto stroke\nshowpage\n")
                                << "picture.ps" << none << QByteArray("not-a-picture") << none << none;
    QTest::newRow("text") << QByteArray("white\n") << "picture.txt" << none << QByteArray("not-a-picture") << none << none;
    QTest::newRow("@list") << QByteArray("@/etc/passwd\n") << "@list" << none << QByteArray("not-a-picture") << none << none;
    QTest::newRow("empty") << QByteArray("") << "empty.png" << none << QByteArray("not-a-picture") << none << none;
    QTest::newRow("PNG header, then garbage") << QByteArray("\x89PNG\r\n\x1a\n" + QByteArray(200, 'x'))
                                              << "cut.png" << none << QByteArray("library-error") << none << none;
    QTest::newRow("PNG cut short") << pngBomb(64, 64).left(60) << "short.png" << none << QByteArray("library-error")
                                   << none << none;

    QTest::newRow("into PDF") << none << m_picture << QByteArray("pdf") << QByteArray("cannot-write-format")
                              << QByteArray("PDF") << none;
    QTest::newRow("into SVG") << none << m_picture << QByteArray("svg") << QByteArray("cannot-write-format")
                              << QByteArray("SVG") << none;
    QTest::newRow("into text") << none << m_picture << QByteArray("txt") << QByteArray("cannot-write-format")
                               << QByteArray("TXT") << none;
    QTest::newRow("into MVG") << none << m_picture << QByteArray("mvg") << QByteArray("cannot-write-format")
                              << QByteArray("MVG") << none;
    QTest::newRow("animation into PNG") << none << m_animation << QByteArray("png") << QByteArray("too-many-frames")
                                        << QByteArray("PNG") << QByteArray("3");
    QTest::newRow("animation into JPEG") << none << m_animation << QByteArray("jpg") << QByteArray("too-many-frames")
                                         << QByteArray("JPG") << QByteArray("3");
    QTest::newRow("animation into BMP") << none << m_animation << QByteArray("bmp") << QByteArray("too-many-frames")
                                        << QByteArray("BMP") << QByteArray("3");
}

void ConverterRefusalsTest::refused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, source);
    QFETCH(QByteArray, extension);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, frames);

    QString input = source;
    if (!source.startsWith(QLatin1Char('/'))) {
        input = m_dir.filePath(source);
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    const QMap<QByteArray, QByteArray> reply = refuse(input, extension, reason);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(reply.value("format"), format);
    QCOMPARE(reply.value("frames"), frames);
    convertsAGoodFile();
}

void ConverterRefusalsTest::bombs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("claim"); // what the message must say

    QTest::newRow("PNG, 20000 x 20000") << pngBomb(20000, 20000) << QByteArray("20000 x 20000 pixels");
    QTest::newRow("PNG, 15000 x 15000") << pngBomb(15000, 15000) << QByteArray("15000 x 15000 pixels, 225 megapixels");
    QTest::newRow("GIF") << gif(20000, 20000, 1) << QByteArray("20000 x 20000 pixels");
    QTest::newRow("GIF, 20000 frames") << gif(1, 1, 20000) << QByteArray("more than 10000 frames");
    QTest::newRow("JPEG") << jpeg(20000, 20000) << QByteArray("20000 x 20000 pixels");
    QTest::newRow("BMP, bottom-up") << bmp(20000, 20000) << QByteArray("20000 x 20000 pixels");
    QTest::newRow("BMP, top-down") << bmp(20000, -20000) << QByteArray("20000 x 20000 pixels");
    QTest::newRow("TIFF") << tiff(20000, 20000) << QByteArray("20000 x 20000 pixels");
    QTest::newRow("WebP") << webp(16000, 16000) << QByteArray("16000 x 16000 pixels, 256 megapixels");
    QTest::newRow("ICO of a PNG") << icoOfPng(pngHeader(20000, 20000)) << QByteArray("20000 x 20000 pixels");
}

// Refused by the size the headers claim, before any decoder spends memory or time on them.
void ConverterRefusalsTest::bombs()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, claim);

    const QString input = m_dir.filePath(QStringLiteral("bomb"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    const QMap<QByteArray, QByteArray> reply = refuse(input, "png", "over-limit");
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(reply.value("message").contains(claim), reply.value("message").constData());
    convertsAGoodFile();
}

void ConverterRefusalsTest::headersAsDecoded_data()
{
    QTest::addColumn<QByteArray>("content"); // built here, or ...
    QTest::addColumn<QString>("drawing");    // ... drawn by ImageMagick with these arguments, then
    QTest::addColumn<QByteArray>("marker");  // ... given the bytes more before marker
    QTest::addColumn<QByteArray>("more");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QByteArray>("reason"); // empty: converted exactly as convert converts it
    QTest::addColumn<QByteArray>("claim");  // what the refusal must say

    const QByteArray none;
    const QString built;
    const QString small = QStringLiteral("-size 8x6 xc:white -fill #102030 -draw point_2,2");
    const QByteArray tooWide("over-limit");

    // libtiff takes the first of two width tags, and widths of the signed types.
    QTest::newRow("TIFF, a small width, then a huge one")
        << tiffWithSizes({{256, 3, 8}, {256, 4, 20000}, {257, 3, 6}}) << built << none << none << QByteArray("png") << none << none;
    QTest::newRow("TIFF, a huge width, then a small one")
        << tiffWithSizes({{256, 4, 20000}, {256, 3, 8}, {257, 3, 6}}) << built << none << none << QByteArray("png") << tooWide
        << QByteArray("20000 x 6 pixels");
    QTest::newRow("TIFF, a small width as SSHORT")
        << tiffWithSizes({{256, 8, 8}, {257, 9, 6}}) << built << none << none << QByteArray("png") << none << none;
    QTest::newRow("TIFF, a huge width as SSHORT")
        << tiffWithSizes({{256, 8, 20000}, {257, 3, 6}}) << built << none << none << QByteArray("png") << tooWide
        << QByteArray("20000 x 6 pixels");
    QTest::newRow("TIFF, a huge height as SLONG")
        << tiffWithSizes({{256, 3, 8}, {257, 9, 20000}}) << built << none << none << QByteArray("png") << tooWide
        << QByteArray("8 x 20000 pixels");
    // libtiff refuses the first directory for its missing height, as convert does; the walk
    // over the chain, which the decoder never makes, costs no more than the file's size.
    QTest::newRow("TIFF, 2 MB of overlapping directories")
        << overlappingTiffChain() << built << none << none << QByteArray("png") << QByteArray("library-error") << none;

    // libjpeg skips bytes that are no marker.
    QTest::newRow("JPEG, junk before the frame header")
        << none << small << QByteArray("\xff\xc0") << QByteArray("junk") << QByteArray("png") << none << none;
    QTest::newRow("JPEG, junk before a huge frame header")
        << inserted(jpeg(20000, 20000), "\xff\xc0", "junk") << built << none << none << QByteArray("png") << tooWide
        << QByteArray("20000 x 20000 pixels");

    // ImageMagick's GIF decoder skips a byte that begins no block, and puts the frames of an
    // animation together at the logical screen's size.
    QTest::newRow("GIF, a stray byte before the trailer")
        << none << small << QByteArray(";") << QByteArray("x") << QByteArray("gif") << none << none;
    QTest::newRow("GIF, a stray byte before 10001 frames")
        << inserted(gif(1, 1, 10001), ",", "x") << built << none << none << QByteArray("gif") << tooWide
        << QByteArray("more than 10000 frames");
    QTest::newRow("GIF, two frames on a huge screen")
        << gifOnScreen(20000, 20000, 1, 1, 2) << built << none << none << QByteArray("gif") << tooWide
        << QByteArray("20000 x 20000 pixels");
    QTest::newRow("GIF, one frame on a huge screen")
        << gifOnScreen(20000, 20000, 1, 1, 1) << built << none << none << QByteArray("gif") << none << none;

    // The icon decoder knows a PNG entry by its first four bytes and puts the rest back.
    QByteArray png = pngHeader(20000, 20000);
    png.replace(4, 4, "junk");
    QTest::newRow("ICO, a PNG entry without its whole signature")
        << icoOfPng(png) << built << none << none << QByteArray("png") << tooWide << QByteArray("20000 x 20000 pixels");

    // The bitmap decoder goes on to a bitmap that follows another.
    QTest::newRow("BMP, a huge one after a small one")
        << bmpPixel() + bmp(20000, 20000) << built << none << none << QByteArray("gif") << tooWide
        << QByteArray("20000 x 20000 pixels");
    QTest::newRow("BMP, 10001 of them") << bmpPixel().repeated(10001) << built << none << none << QByteArray("gif")
                                        << tooWide << QByteArray("more than 10000 frames");
}

// Crafted headers meet the reader of their format: a limit the decoder would run into is
// refused with its own reason before decoding, and a picture the decoder reads within the
// limits converts exactly as convert converts it.
void ConverterRefusalsTest::headersAsDecoded()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, drawing);
    QFETCH(QByteArray, marker);
    QFETCH(QByteArray, more);
    QFETCH(QByteArray, extension);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, claim);

    const QString input = m_dir.filePath(QStringLiteral("crafted"));
    if (!drawing.isEmpty()) {
        const QString drawn = m_dir.filePath(QLatin1String("drawn.") + QLatin1String(extension == "gif" ? "gif" : "jpg"));
        QStringList arguments = drawing.split(QLatin1Char(' '));
        arguments.replaceInStrings(QStringLiteral("_"), QStringLiteral(" "));
        QVERIFY(runConverter(arguments << drawn));
        QFile file(drawn);
        QVERIFY(file.open(QIODevice::ReadOnly));
        content = file.readAll();
        QVERIFY(content.contains(marker));
        content.insert(content.lastIndexOf(marker), more);
    }
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();

    if (!reason.isEmpty()) {
        const QMap<QByteArray, QByteArray> reply = refuse(input, extension, reason);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(reply.value("message").contains(claim), reply.value("message").constData());
        return;
    }
    Converter converter(session());
    const QString output = m_output + QLatin1Char('.') + QLatin1String(extension);
    const QString expected = m_dir.filePath(QLatin1String("expected.") + QLatin1String(extension));
    const QMap<QByteArray, QByteArray> reply = convert(converter, input, output, "white", 0, extension);
    QVERIFY2(reply.value(QByteArray()) == "done", reply.value("message").constData());
    QVERIFY(runConverter({input, QStringLiteral("-transparent"), QStringLiteral("white"), expected}));
    QCOMPARE(pixels(output), pixels(expected));
}

void ConverterRefusalsTest::limitsInForce_data()
{
    QTest::addColumn<int>("beyondSide"); // pixels beyond the width limit in force
    QTest::addColumn<QSize>("size");     // or, when there is none, this size

    QTest::newRow("as wide as the limit") << 0 << QSize();
    QTest::newRow("one pixel wider") << 1 << QSize();
    QTest::newRow("60 megapixels") << 0 << QSize(8000, 7500);
}

// The limits that hold are ImageMagick's, the system policy's included: a picture within them
// converts, one beyond them is refused with the limit in force, and a picture that needs more
// memory than ImageMagick may have is told so with the memory it may have, never with an
// encoder's words.
void ConverterRefusalsTest::limitsInForce()
{
    QFETCH(int, beyondSide);
    QFETCH(QSize, size);

    const auto widest = quint32(MagickGetResourceLimit(WidthResource));
    const auto tallest = quint32(MagickGetResourceLimit(HeightResource));
    const bool large = size.isValid();
    if (!large)
        size = QSize(int(widest) + beyondSide, 2);
    const QString input = m_dir.filePath(QStringLiteral("limit.png"));
    const QByteArray content = pngBomb(quint32(size.width()), quint32(size.height()));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    Converter converter(session());
    const QMap<QByteArray, QByteArray> reply = convert(converter, input, m_output, "white", 0, "png");

    if (beyondSide > 0) {
        QCOMPARE(reply.value("reason"), QByteArray("over-limit"));
        const QByteArray limit = QByteArray::number(widest) + " x " + QByteArray::number(tallest) + " pixels";
        QVERIFY2(reply.value("message").contains("; at most " + limit + " are converted"), reply.value("message").constData());
    } else if (large && reply.value(QByteArray()) != "done") {
        QCOMPARE(reply.value("reason"), QByteArray("over-limit"));
        const QByteArray memory = QByteArray::number(MagickGetResourceLimit(MemoryResource) >> 20) + " MiB of memory";
        QVERIFY2(reply.value("message").startsWith("the picture needs more memory than ImageMagick may use here ("
                                                     + memory),
                 reply.value("message").constData());
    } else {
        QVERIFY2(reply.value(QByteArray()) == "done", reply.value("message").constData());
        if (!large)
            QCOMPARE(frames(m_output), QByteArray("PNG " + QByteArray::number(widest) + "x2 False\n"));
    }
}

void ConverterRefusalsTest::unreadableInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("a folder") << "folder" << QByteArray("read-error") << QByteArray("the input is not a regular file");
    QTest::newRow("a pipe") << "pipe" << QByteArray("read-error") << QByteArray("the input is not a regular file");
    QTest::newRow("a file over 1 GiB") << "sparse" << QByteArray("over-limit")
                                       << QByteArray("the file is larger than 1024 MiB");
}

void ConverterRefusalsTest::unreadableInput()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, message);

    int input = -1;
    int pipeEnds[2] = {-1, -1};
    if (kind == QLatin1String("folder")) {
        input = ::open(QFile::encodeName(m_dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::pipe(pipeEnds), 0);
        input = pipeEnds[0];
    } else {
        // Sparse: it claims the size without taking the disk.
        const QString path = m_dir.filePath(QStringLiteral("large.png"));
        QFile::copy(m_picture, path);
        QVERIFY(QFile::resize(path, (qint64(1) << 30) + 1));
        input = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    }
    QVERIFY(input >= 0);
    const int output = ::open(QFile::encodeName(m_output).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Converter converter(session());
    std::string problem;
    const QByteArray text = request("white", 0, "png");
    const std::string reply = converter.handle(*Request::decode(text.toStdString(), problem), input, output).encode();
    ::close(input);
    ::close(output);
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    const QMap<QByteArray, QByteArray> entries = replyEntries(QByteArray::fromStdString(reply));
    QCOMPARE(entries.value("reason"), reason);
    QCOMPARE(entries.value("message"), message);
    QCOMPARE(QFileInfo(m_output).size(), 0);
}

// A disk that takes nothing: the system's reason goes back.
void ConverterRefusalsTest::fullDisk()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    Converter converter(session());
    const QMap<QByteArray, QByteArray> reply = convert(converter, m_picture, QStringLiteral("/dev/full"));
    QCOMPARE(reply.value("reason"), QByteArray("write-error"));
    QCOMPARE(reply.value("message"), QByteArray(std::strerror(ENOSPC)));
}

// A file that takes more processor time than it may is given up, whatever step it is at, and
// is told as what happened, not as a picture too large; the next file gets its own time.
void ConverterRefusalsTest::tooSlow()
{
    const QString large = m_dir.filePath(QStringLiteral("large.png"));
    QVERIFY(runConverter({"-size", "3000x3000", "gradient:white-black", large}));
    Converter hurried(session(), std::chrono::milliseconds(1));
    const QMap<QByteArray, QByteArray> reply = convert(hurried, large, m_output);
    QCOMPARE(reply.value("reason"), QByteArray("over-time"));
    QCOMPARE(reply.value("message"), QByteArray("the picture took more than 0.001 s of processor time"));
    QCOMPARE(QFileInfo(m_output).size(), 0);

    Converter patient(session(), std::chrono::milliseconds(30000));
    QCOMPARE(convert(patient, large, m_output).value(QByteArray()), QByteArray("done"));
}

QTEST_GUILESS_MAIN(ConverterRefusalsTest)
#include "tst_converterrefusals.moc"
