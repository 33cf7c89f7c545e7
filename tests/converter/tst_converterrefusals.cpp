#include "convertertestkit.h"

#include "converter/converter.h"
#include "converter/magicksession.h"
#include "converter/reply.h"
#include "converter/request.h"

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
    const std::string reply = converter.handle(*Request::parse(text.toStdString(), problem), input, output).text();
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
