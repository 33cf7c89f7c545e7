#include "convertertestkit.h"

#include "converter/protocol.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ConverterTestKit;

// The converter program itself, as Vitrello starts it: one end of a socket pair as its file
// descriptor 3, one request with two open files at a time, a reply to each, and its end when
// the socket closes. It answers whatever a message holds, and converts (with ImageMagick's
// threads) after it has locked itself down.
class ConverterLoopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void converts();
    void badRequests_data();
    void badRequests();
    void endsWithTheSocket();
    void cleanupTestCase();

private:
    // Sends the text with these files and returns the reply's entries.
    QMap<QByteArray, QByteArray> exchange(const QByteArray &text, const QList<int> &files);
    QMap<QByteArray, QByteArray> convertFile(const QString &input, const QString &output);
    QByteArray status(const QByteArray &field) const;

    QTemporaryDir m_dir;
    QProcess m_converter;
    int m_socket = -1;
    QString m_picture;
};

void ConverterLoopTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!commandLineConverter().isEmpty(), "ImageMagick's convert is needed");
    // ImageMagick shares a picture's rows among threads only when there are many (more than
    // 8192 for two threads): a tall strip.
    m_picture = m_dir.filePath(QStringLiteral("strip.png"));
    QVERIFY(runConverter({"-size", "8x12000", "xc:white", "-fill", "red", "-draw", "rectangle 2,100 5,11000", m_picture}));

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

QMap<QByteArray, QByteArray> ConverterLoopTest::convertFile(const QString &input, const QString &output)
{
    const int in = ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const QMap<QByteArray, QByteArray> reply = exchange(request("white", 0, "png"), {in, out});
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
    QTest::newRow("no colour") << QByteArray("convert\nfuzz=0\n") << 2;
    QTest::newRow("a colour ImageMagick does not know") << request("notacolour", 0, "png") << 2;
    QTest::newRow("a colour that is an expression") << request("rgb(1,2,3)", 0, "png") << 2;
    QTest::newRow("a file name as colour") << QByteArray("convert\ncolour=@/etc/passwd\n") << 2;
    QTest::newRow("a huge tolerance") << QByteArray("convert\ncolour=white\nfuzz=1e400\n") << 2;
    QTest::newRow("a tolerance over 100") << request("white", 101, "png") << 2;
    QTest::newRow("no number") << QByteArray("convert\ncolour=white\nfuzz=nan\n") << 2;
    QTest::newRow("an extension with a path") << QByteArray("convert\ncolour=white\nextension=../png\n") << 2;
    QTest::newRow("a frame that is no number") << QByteArray("convert\ncolour=white\nframe=-1\n") << 2;
    QTest::newRow("a frame the picture does not have") << request("white", 0, "png") + "frame=3\n" << 2;
    QTest::newRow("an unknown key") << QByteArray("convert\ncolour=white\nsize=3\n") << 2;
    QTest::newRow("a key twice") << QByteArray("convert\ncolour=white\ncolour=red\n") << 2;
    QTest::newRow("a line without =") << QByteArray("convert\ncolour=white\nplease\n") << 2;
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
