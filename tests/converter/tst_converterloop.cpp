#include "convertertestkit.h"

#include "protocol/protocol.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ConverterTestKit;

// The converter program itself, as Vitrello starts it: one end of a socket pair as its file
// descriptor 3, one request with two open files at a time, a reply to each, and its end when
// the socket closes. It answers whatever a message holds, and converts (with ImageMagick's
// threads) after it has locked itself down. A file gives the same answer whatever the
// converter did before: a damaged picture fails every time in ImageMagick's words, never with
// pixels of the pictures converted before it.
class ConverterLoopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void converts();
    void badRequests_data();
    void badRequests();
    void damagedPictures_data();
    void damagedPictures();
    void animationGivesTheSameEveryTime_data();
    void animationGivesTheSameEveryTime();
    void resultsCarryNoTime_data();
    void resultsCarryNoTime();
    void endsWithTheSocket();
    void cleanupTestCase();

private:
    // Sends the text with these files and returns the reply's entries.
    QMap<QByteArray, QByteArray> exchange(const QByteArray &text, const QList<int> &files);
    QMap<QByteArray, QByteArray> convertFile(const QString &input, const QString &output,
                                             const QByteArray &extension = "png");
    QByteArray status(const QByteArray &field) const;
    // Draws a picture with the command-line converter and returns its bytes.
    QByteArray drawn(const QStringList &drawing, const QString &name) const;
    // Converts the pictures that are not the one under test, so that the converter's memory
    // holds their pixels when it comes.
    void convertOthers();

    QTemporaryDir m_dir;
    QProcess m_converter;
    int m_socket = -1;
    QString m_picture;
    QString m_colourful;
};

namespace {

quint32 littleEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

void putLittleEndian(QByteArray &bytes, qsizetype at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// Where the first page of a little-endian TIFF keeps its strips.
struct Strips
{
    QList<qsizetype> entries; // where each strip's offset is written in the file
    int entrySize = 4;
    QList<quint32> offsets;
    QList<quint32> lengths;
};

Strips stripsOf(const QByteArray &tiff)
{
    Strips strips;
    const quint32 directory = littleEndian(tiff, 4, 4);
    const quint32 entries = littleEndian(tiff, directory, 2);
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype entry = qsizetype(directory) + 2 + 12 * qsizetype(i);
        const quint32 tag = littleEndian(tiff, entry, 2);
        const int size = littleEndian(tiff, entry + 2, 2) == 3 ? 2 : 4; // SHORT or LONG
        const quint32 count = littleEndian(tiff, entry + 4, 4);
        const qsizetype first = size * count <= 4 ? entry + 8 : qsizetype(littleEndian(tiff, entry + 8, 4));
        for (quint32 k = 0; k < count; ++k) {
            const qsizetype at = first + size * qsizetype(k);
            if (tag == 273) {
                strips.entries << at;
                strips.entrySize = size;
                strips.offsets << littleEndian(tiff, at, size);
            } else if (tag == 279) {
                strips.lengths << littleEndian(tiff, at, size);
            }
        }
    }
    return strips;
}

// Every strip but the first lies past the end of the file.
QByteArray stripsPastTheEnd(QByteArray tiff)
{
    const Strips strips = stripsOf(tiff);
    for (qsizetype i = 1; i < strips.entries.size(); ++i)
        putLittleEndian(tiff, strips.entries.at(i), quint32(tiff.size()) + 4096, strips.entrySize);
    return tiff;
}

// The last strip starts so near the end that half of it is missing.
QByteArray stripCutShort(QByteArray tiff)
{
    const Strips strips = stripsOf(tiff);
    putLittleEndian(tiff, strips.entries.last(), quint32(tiff.size()) - strips.lengths.last() / 2, strips.entrySize);
    return tiff;
}

// Sixteen bytes of the first strip's compressed data, a third into it, are garbage.
QByteArray garbledStrip(QByteArray tiff)
{
    const Strips strips = stripsOf(tiff);
    tiff.replace(qsizetype(strips.offsets.first() + strips.lengths.first() / 3), 16, QByteArray(16, '\xff'));
    return tiff;
}

// The first Huffman table after a progressive JPEG's first scan claims more codes than a table
// holds.
QByteArray bogusHuffmanTable(QByteArray jpeg)
{
    const qsizetype scan = jpeg.indexOf("\xff\xda");
    const qsizetype table = jpeg.indexOf("\xff\xc4", scan);
    if (scan < 0 || table < 0)
        return QByteArray();
    return jpeg.replace(table + 5, 16, QByteArray(16, '\xff'));
}

// The second frame of a WebP animation is placed far outside the canvas: libwebp's demuxer
// refuses the file, and ImageMagick, told nothing, answers with a canvas no frame was drawn on.
QByteArray frameOutsideTheCanvas(QByteArray webp)
{
    const qsizetype frame = webp.indexOf("ANMF", webp.indexOf("ANMF") + 4);
    if (frame < 0)
        return QByteArray();
    return webp.replace(frame + 8, 3, QByteArray("\xff\xff\x00", 3));
}

// Frames of different sizes, each at its own place on the canvas.
QStringList scatteredFrames()
{
    return {"-delay", "10", "(", "-size", "64x48", "xc:red", "-fill", "white", "-draw", "rectangle 5,5 20,20", ")",
            "(", "-size", "32x24", "xc:blue", "-fill", "white", "-draw", "rectangle 2,2 10,10", "-repage", "+10+8", ")",
            "(", "-size", "20x20", "xc:yellow", "-repage", "+40+20", ")", "-loop", "0"};
}

} // namespace

void ConverterLoopTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!commandLineConverter().isEmpty(), "ImageMagick's convert is needed");
    // ImageMagick shares a picture's rows among threads only when there are many (more than
    // 8192 for two threads): a tall strip.
    m_picture = m_dir.filePath(QStringLiteral("strip.png"));
    QVERIFY(runConverter({"-size", "8x12000", "xc:white", "-fill", "red", "-draw", "rectangle 2,100 5,11000", m_picture}));
    m_colourful = m_dir.filePath(QStringLiteral("colourful.tif"));
    QVERIFY(runConverter({"-size", "64x64", "gradient:yellow-green", "-fill", "blue", "-draw", "circle 32,32 40,40",
                          "-depth", "8", m_colourful}));

    int ends[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    m_socket = ends[0];
    const int converterEnd = ends[1];
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("2"));
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("2"));
    m_converter.setProcessEnvironment(environment);
    m_converter.setChildProcessModifier([converterEnd] { ::dup2(converterEnd, ConverterProtocol::SocketDescriptor); });
    m_converter.start(QStringLiteral(VITRELLO_CONVERT_PROGRAM), QStringList());
    QVERIFY(m_converter.waitForStarted());
    ::close(converterEnd);
}

void ConverterLoopTest::cleanupTestCase()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_converter.kill();
    m_converter.waitForFinished();
}

QMap<QByteArray, QByteArray> ConverterLoopTest::exchange(const QByteArray &text, const QList<int> &files)
{
    iovec part{const_cast<char *>(text.constData()), std::size_t(text.size())};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    QByteArray control(int(CMSG_SPACE(sizeof(int) * std::size_t(files.size()))), '\0');
    if (!files.isEmpty()) {
        message.msg_control = control.data();
        message.msg_controllen = std::size_t(control.size());
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * std::size_t(files.size()));
        std::memcpy(CMSG_DATA(header), files.constData(), sizeof(int) * std::size_t(files.size()));
    }
    if (::sendmsg(m_socket, &message, MSG_NOSIGNAL) != text.size())
        return {};
    QByteArray reply(ConverterProtocol::MaximumMessage, '\0');
    const ssize_t length = ::recv(m_socket, reply.data(), std::size_t(reply.size()), 0);
    return length > 0 ? replyEntries(reply.left(int(length))) : QMap<QByteArray, QByteArray>();
}

QMap<QByteArray, QByteArray> ConverterLoopTest::convertFile(const QString &input, const QString &output,
                                                            const QByteArray &extension)
{
    const int in = ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const QMap<QByteArray, QByteArray> reply = exchange(request("white", 0, extension), {in, out});
    ::close(in);
    ::close(out);
    return reply;
}

// A line of the converter's /proc status ("Seccomp", "Threads").
QByteArray ConverterLoopTest::status(const QByteArray &field) const
{
    QFile file(QStringLiteral("/proc/%1/status").arg(m_converter.processId()));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed();
    return QByteArray();
}

// A good file is converted, a file that is no picture refused, and the threads ImageMagick
// needed came up under the lock-down.
void ConverterLoopTest::converts()
{
    const QString output = m_dir.filePath(QStringLiteral("out.png"));
    const QMap<QByteArray, QByteArray> done = convertFile(m_picture, output);
    QCOMPARE(done.value(QByteArray()), QByteArray("done"));
    QCOMPARE(done.value("frames"), QByteArray("1"));
    QCOMPARE(frames(output), QByteArray("PNG 8x12000 True\n"));

    const QString text = m_dir.filePath(QStringLiteral("note.png"));
    QFile note(text);
    QVERIFY(note.open(QIODevice::WriteOnly) && note.write("no picture\n") > 0);
    note.close();
    const QMap<QByteArray, QByteArray> refused = convertFile(text, m_dir.filePath(QStringLiteral("refused.png")));
    QCOMPARE(refused.value(QByteArray()), QByteArray("failed"));
    QCOMPARE(refused.value("reason"), QByteArray("not-a-picture"));

    if (m_converter.readAllStandardError().contains("without the lock-down"))
        QSKIP("the kernel refuses the lock-down here");
    QCOMPARE(status("NoNewPrivs"), QByteArray("1"));
    QCOMPARE(status("Seccomp"), QByteArray("2"));
    QVERIFY2(status("Threads").toInt() >= 2, status("Threads").constData());
}

void ConverterLoopTest::badRequests_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("files");

    const QByteArray good = request("white", 0, "png");
    QTest::newRow("no files") << good << 0;
    QTest::newRow("one file") << good << 1;
    QTest::newRow("three files") << good << 3;
    QTest::newRow("another word") << QByteArray("transparent\ncolour=white\n") << 2;
    QTest::newRow("no colour") << QByteArray("convert\ntolerance=0\n") << 2;
    QTest::newRow("a colour ImageMagick does not know") << request("notacolour", 0, "png") << 2;
    QTest::newRow("a colour that is an expression") << request("rgb(1,2,3)", 0, "png") << 2;
    QTest::newRow("a file name as colour") << QByteArray("convert\ncolour=@/etc/passwd\n") << 2;
    QTest::newRow("a huge tolerance") << QByteArray("convert\ncolour=white\ntolerance=1e400\n") << 2;
    QTest::newRow("a tolerance over 100") << request("white", 101, "png") << 2;
    QTest::newRow("no number") << QByteArray("convert\ncolour=white\ntolerance=nan\n") << 2;
    QTest::newRow("an extension with a path") << QByteArray("convert\ncolour=white\nextension=../png\n") << 2;
    QTest::newRow("a frame that is no number") << QByteArray("convert\ncolour=white\nframe=-1\n") << 2;
    QTest::newRow("a frame the picture does not have") << request("white", 0, "png") + "frame=3\n" << 2;
    QTest::newRow("an unknown key") << QByteArray("convert\ncolour=white\nsize=3\n") << 2;
    QTest::newRow("a key twice") << QByteArray("convert\ncolour=white\ncolour=red\n") << 2;
    QTest::newRow("a line without =") << QByteArray("convert\ncolour=white\nplease\n") << 2;
    QTest::newRow("a choice that is not 0 or 1") << QByteArray("convert\ncolour=white\ntrim=yes\n") << 2;
    QTest::newRow("longer than a message may be") << "convert\ncolour=white\nextension=" + QByteArray(70000, 'x') << 2;
    QTest::newRow("binary") << QByteArray("\0\xff\x01\n=\n", 6) << 2;
}

// Each is answered with bad-request, its files are closed, and the converter goes on.
void ConverterLoopTest::badRequests()
{
    QFETCH(QByteArray, text);
    QFETCH(int, files);

    const QString output = m_dir.filePath(QStringLiteral("bad.png"));
    QList<int> descriptors;
    for (int i = 0; i < files; ++i)
        descriptors << ::open(QFile::encodeName(i % 2 ? output : m_picture).constData(),
                              (i % 2 ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_CLOEXEC, 0644);
    const QMap<QByteArray, QByteArray> reply = exchange(text, descriptors);
    for (int descriptor : descriptors)
        ::close(descriptor);
    QCOMPARE(reply.value(QByteArray()), QByteArray("failed"));
    QCOMPARE(reply.value("reason"), QByteArray("bad-request"));
    QVERIFY(!reply.value("message").isEmpty());
    QCOMPARE(QFileInfo(output).size(), 0);

    // The converter kept none of the files.
    const QDir open(QStringLiteral("/proc/%1/fd").arg(m_converter.processId()));
    for (const QFileInfo &entry : open.entryInfoList(QDir::Files | QDir::System))
        QVERIFY2(entry.symLinkTarget() != m_picture && entry.symLinkTarget() != output, qPrintable(entry.symLinkTarget()));

    QCOMPARE(convertFile(m_picture, m_dir.filePath(QStringLiteral("after.png"))).value(QByteArray()), QByteArray("done"));
}

QByteArray ConverterLoopTest::drawn(const QStringList &drawing, const QString &name) const
{
    const QString path = m_dir.filePath(name);
    if (!runConverter(drawing + QStringList{path}))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ConverterLoopTest::convertOthers()
{
    for (const QString &other : {m_colourful, m_picture})
        QCOMPARE(convertFile(other, m_dir.filePath(QStringLiteral("other.png"))).value(QByteArray()), QByteArray("done"));
}

void ConverterLoopTest::damagedPictures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<bool>("converts"); // ImageMagick only warns about the damage
    // The message when it fails, a pattern; empty: words the command line prints for the file.
    // (libtiff words a strip it cannot read differently when the file lies in memory, as it
    // does for the converter.)
    QTest::addColumn<QString>("message");
    const QString stripUnread = QStringLiteral("^Read error on strip \\d+; got \\d+ bytes, expected \\d+\\. `TIFFFillStrip'$");

    const auto tiff = [this](const char *compression) {
        return drawn({"-size", "64x64", "gradient:red-blue", "-fill", "white", "-draw", "rectangle 4,4 20,20", "-depth",
                      "8", "-endian", "LSB", "-define", "tiff:rows-per-strip=8", "-compress", compression},
                     QStringLiteral("drawn.tif"));
    };
    const QStringList photo{"-size", "96x64", "gradient:red-blue", "-fill", "white", "-draw", "rectangle 4,4 30,30",
                            "-quality", "90"};
    const QByteArray progressive = drawn(photo + QStringList{"-interlace", "Plane"}, QStringLiteral("drawn.jpg"));
    const QByteArray baseline = drawn(photo, QStringLiteral("drawn.jpg"));

    QTest::newRow("TIFF, strips past the end") << stripsPastTheEnd(tiff("None")) << QByteArray("png") << false << stripUnread;
    QTest::newRow("TIFF, a strip cut short") << stripCutShort(tiff("None")) << QByteArray("png") << false << stripUnread;
    QTest::newRow("LZW TIFF, a garbled strip") << garbledStrip(tiff("LZW")) << QByteArray("png") << false << QString();
    QTest::newRow("Zip TIFF, a garbled strip") << garbledStrip(tiff("Zip")) << QByteArray("png") << false << QString();
    QTest::newRow("Zip TIFF, strips past the end") << stripsPastTheEnd(tiff("Zip")) << QByteArray("tif") << false << stripUnread;
    QTest::newRow("JPEG in TIFF, a garbled strip") << garbledStrip(tiff("JPEG")) << QByteArray("png") << false << QString();
    QTest::newRow("progressive JPEG, a bogus Huffman table") << bogusHuffmanTable(progressive) << QByteArray("png")
                                                             << false << QString();
    QTest::newRow("WebP animation, a frame outside the canvas")
        << frameOutsideTheCanvas(drawn(scatteredFrames(), QStringLiteral("drawn.webp"))) << QByteArray("gif") << false
        << QStringLiteral("^the WebP animation is damaged: libwebp cannot read its frames$");
    // ImageMagick complains when it puts the frames together, but leaves the frame out as every
    // viewer does.
    QStringList outside = scatteredFrames();
    outside.replace(outside.indexOf("+10+8"), QStringLiteral("+1000+8"));
    QTest::newRow("GIF, a frame wholly outside the canvas") << drawn(outside, QStringLiteral("drawn.gif"))
                                                            << QByteArray("gif") << true << QString();
    QTest::newRow("JPEG cut short") << baseline.left(baseline.size() * 2 / 3) << QByteArray("png") << true << QString();
    QTest::newRow("progressive JPEG cut short") << progressive.left(progressive.size() * 2 / 3) << QByteArray("png")
                                                << true << QString();
}

// Between other pictures, again and again: a picture ImageMagick reports an error for fails each
// time in its words, and nothing is written; one it only warns
// about is converted to the same pixels each time.
void ConverterLoopTest::damagedPictures()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, extension);
    QFETCH(bool, converts);
    QFETCH(QString, message);

    QVERIFY(!content.isEmpty());
    const QString damaged = m_dir.filePath(QStringLiteral("damaged"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    const QByteArray said = complaints(damaged);

    const QString output = m_dir.filePath(QStringLiteral("result.") + QString::fromLatin1(extension));
    QByteArray first;
    for (int round = 0; round < 3; ++round) {
        convertOthers();
        const QMap<QByteArray, QByteArray> reply = convertFile(damaged, output, extension);
        QFile result(output);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QByteArray outcome = result.readAll();
        if (converts) {
            QCOMPARE(reply.value(QByteArray()), QByteArray("done"));
            // Its pixels: a PNG also holds the time it was written.
            outcome = pixels(output);
            QVERIFY(!outcome.isEmpty());
        } else {
            QCOMPARE(reply.value(QByteArray()), QByteArray("failed"));
            QCOMPARE(reply.value("reason"), QByteArray("library-error"));
            QCOMPARE(outcome, QByteArray());
            outcome = reply.value("message");
            QVERIFY(!outcome.isEmpty());
        }
        if (round == 0)
            first = outcome;
        QCOMPARE(outcome, first);
    }
    if (converts)
        return;
    if (message.isEmpty())
        QVERIFY2(said.contains("@ error/") && said.contains(first), qPrintable(first + " is not among: " + said));
    else
        QVERIFY2(QRegularExpression(message).match(QString::fromUtf8(first)).hasMatch(), first.constData());
}

void ConverterLoopTest::animationGivesTheSameEveryTime_data()
{
    QTest::addColumn<QByteArray>("extension");

    QTest::newRow("into GIF") << QByteArray("gif");
    QTest::newRow("into WebP") << QByteArray("webp");
}

// A WebP animation whose frames differ in size and place, converted between other pictures,
// gives the same bytes every time.
void ConverterLoopTest::animationGivesTheSameEveryTime()
{
    QFETCH(QByteArray, extension);

    QVERIFY(!drawn(scatteredFrames(), QStringLiteral("scattered.webp")).isEmpty());
    const QString animation = m_dir.filePath(QStringLiteral("scattered.webp"));
    const QString output = m_dir.filePath(QStringLiteral("scattered-result.") + QString::fromLatin1(extension));
    QByteArray first;
    for (int round = 0; round < 3; ++round) {
        convertOthers();
        const QMap<QByteArray, QByteArray> reply = convertFile(animation, output, extension);
        QCOMPARE(reply.value(QByteArray()), QByteArray("done"));
        QCOMPARE(reply.value("frames"), QByteArray("3"));
        QFile result(output);
        QVERIFY(result.open(QIODevice::ReadOnly));
        const QByteArray bytes = result.readAll();
        QVERIFY(!bytes.isEmpty());
        if (round == 0)
            first = bytes;
        QCOMPARE(bytes, first);
    }
}


void ConverterLoopTest::resultsCarryNoTime_data()
{
    QTest::addColumn<QStringList>("drawing");
    QTest::addColumn<QByteArray>("extension");

    const QStringList square = {"-size", "64x48", "xc:white", "-fill", "red", "-draw", "rectangle 5,5 20,20"};
    const QStringList large = {"-size", "256x256", "xc:white", "-fill", "red", "-draw", "rectangle 5,5 20,20"};
    QTest::newRow("PNG") << square << QByteArray("png");
    QTest::newRow("icon with a PNG inside") << large << QByteArray("ico");
    QTest::newRow("TIFF") << square << QByteArray("tiff");
    QTest::newRow("GIF") << square << QByteArray("gif");
    QTest::newRow("animation") << scatteredFrames() << QByteArray("gif");
}

// Converting a picture again gives the same bytes: a result holds no time of its writing, so a
// run that is repeated changes no file it has made before.
void ConverterLoopTest::resultsCarryNoTime()
{
    QFETCH(QStringList, drawing);
    QFETCH(QByteArray, extension);

    const QString input = QStringLiteral("timeless-input.") + QString::fromLatin1(extension);
    QVERIFY(!drawn(drawing, input).isEmpty());
    QByteArray first;
    for (int round = 0; round < 2; ++round) {
        const QString output = m_dir.filePath(QStringLiteral("timeless-%1.").arg(round) + QString::fromLatin1(extension));
        QCOMPARE(convertFile(m_dir.filePath(input), output, extension).value(QByteArray()), QByteArray("done"));
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains("tIME"), "a PNG time chunk");
        QVERIFY2(!bytes.contains("date:"), "a date in the text");
        QVERIFY2(!QString::fromLatin1(bytes).contains(QRegularExpression(QStringLiteral("\\d{4}:\\d\\d:\\d\\d \\d\\d:"))),
                 "a TIFF date and time");
        if (round == 0)
            first = bytes;
        else
            QCOMPARE(bytes, first);
    }
}
void ConverterLoopTest::endsWithTheSocket()
{
    ::close(m_socket);
    m_socket = -1;
    QVERIFY(m_converter.waitForFinished(10000));
    QCOMPARE(m_converter.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_converter.exitCode(), 0);
}

QTEST_GUILESS_MAIN(ConverterLoopTest)
#include "tst_converterloop.moc"
