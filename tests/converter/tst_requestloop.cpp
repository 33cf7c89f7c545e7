#include "converter/requesthandler.h"
#include "converter/requestloop.h"
#include "protocol/protocol.h"
#include "protocol/reply.h"
#include "protocol/request.h"

#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The converter's loop with a stand-in handler: a converter that has had no request for a
// while is told it waits (and gives its kept memory back) once per quiet spell, and answers the
// next request as before.
class RequestLoopTest : public QObject
{
    Q_OBJECT

private slots:
    void waitsOncePerQuietSpell();
};

namespace {

// Answers every request, and says on a pipe each time it is told that the loop waits.
class StandIn : public RequestHandler
{
public:
    explicit StandIn(int told)
        : m_told(told)
    {
    }

    Reply handle(const Request &, int, int) override
    {
        ++handled;
        return Reply::success(1);
    }

    void waiting() override
    {
        ++waited;
        const char byte = 'w';
        if (::write(m_told, &byte, 1) != 1)
            ++failedToTell;
    }

    std::atomic<int> handled{0};
    std::atomic<int> waited{0};
    std::atomic<int> failedToTell{0};

private:
    int m_told;
};

// Sends one request with two files and returns the reply's first line.
QByteArray exchange(int socket)
{
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    Request request;
    request.recipe.colour = "white";
    const bool sent = request.send(socket, input, output);
    ::close(input);
    ::close(output);
    if (!sent)
        return QByteArray();
    QByteArray reply(ConverterProtocol::MaximumMessage, '\0');
    const ssize_t length = ::recv(socket, reply.data(), std::size_t(reply.size()), 0);
    return length > 0 ? reply.left(int(length)).split('\n').value(0) : QByteArray();
}

// Whether the stand-in says, within the time, that the loop waits.
bool toldWithin(int told, int milliseconds)
{
    pollfd said{told, POLLIN, 0};
    if (::poll(&said, 1, milliseconds) != 1)
        return false;
    char byte;
    return ::read(told, &byte, 1) == 1;
}

} // namespace

void RequestLoopTest::waitsOncePerQuietSpell()
{
    int ends[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    int told[2];
    QCOMPARE(::pipe2(told, O_CLOEXEC), 0);
    StandIn handler(told[1]);
    int status = -1;
    std::thread converter([&] {
        RequestLoop loop(ends[1], handler);
        status = loop.run();
    });
    // Whatever fails below, the loop ends with its socket before the test does.
    struct Ending {
        int &socket;
        std::thread &loop;
        ~Ending()
        {
            if (socket >= 0)
                ::close(socket);
            if (loop.joinable())
                loop.join();
        }
    } ending{ends[0], converter};

    // Nothing held before the first request: no word of waiting.
    QVERIFY(!toldWithin(told[0], 2500));
    QCOMPARE(exchange(ends[0]), QByteArray("done"));
    // Quiet after a reply: told once (the loop waits two seconds), and not again.
    QVERIFY(toldWithin(told[0], 5000));
    QVERIFY(!toldWithin(told[0], 2500));
    // The request after the quiet spell is answered as before, and a spell after it is told again.
    QCOMPARE(exchange(ends[0]), QByteArray("done"));
    QVERIFY(toldWithin(told[0], 5000));

    ::close(ends[0]);
    ends[0] = -1;
    converter.join();
    QCOMPARE(status, 0);
    QCOMPARE(handler.handled.load(), 2);
    QCOMPARE(handler.waited.load(), 2);
    QCOMPARE(handler.failedToTell.load(), 0);
    ::close(ends[1]);
    ::close(told[0]);
    ::close(told[1]);
}

QTEST_GUILESS_MAIN(RequestLoopTest)
#include "tst_requestloop.moc"
