#include "converter/requestloop.h"

#include "protocol/protocol.h"
#include "protocol/reply.h"
#include "protocol/request.h"
#include "converter/requesthandler.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A request carries two files; room for a few more lets the loop see (and close) extra ones
// rather than have the system drop them unseen.
constexpr std::size_t FilesReceived = 16;
// A run sends the next request the moment a reply comes; a converter that has heard nothing
// for this long is waiting for the user, or for the next run.
constexpr int WaitingAfterMilliseconds = 2000;

} // namespace

RequestLoop::RequestLoop(int socket, RequestHandler &handler)
    : m_socket(socket)
    , m_handler(handler)
{
}

int RequestLoop::run()
{
    // One byte more than the longest message, so a longer one shows. Not filled with zeros:
    // only the bytes a message brought are read, and a converter that gets small requests
    // never touches most of its pages.
    constexpr std::size_t BufferSize = ConverterProtocol::MaximumMessage + 1;
    const std::unique_ptr<char[]> buffer(new char[BufferSize]);
    alignas(cmsghdr) char control[CMSG_SPACE(FilesReceived * sizeof(int))];
    bool answered = false; // since the handler last heard that the loop waits
    for (;;) {
        if (answered) {
            pollfd next{m_socket, POLLIN, 0};
            int ready;
            do
                ready = ::poll(&next, 1, WaitingAfterMilliseconds);
            while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                m_handler.waiting();
                answered = false;
            }
        }
        iovec part{buffer.get(), BufferSize};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t length;
        do
            length = ::recvmsg(m_socket, &message, MSG_CMSG_CLOEXEC);
        while (length < 0 && errno == EINTR);
        if (length < 0) {
            m_error = std::string("cannot receive a request: ") + std::strerror(errno);
            return 1;
        }

        std::optional<Reply> reply;
        {
            std::vector<int> files;
            for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
                if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                    continue;
                const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (std::size_t i = 0; i < count; ++i) {
                    int file;
                    std::memcpy(&file, CMSG_DATA(header) + i * sizeof(int), sizeof file);
                    files.push_back(file);
                }
            }
            // A sequenced-packet socket reads an empty message as 0 bytes, as it reads its
            // end; only one that brought files is a message.
            if (length == 0 && files.size() == 0)
                return 0;

            std::string problem;
            std::optional<Request> request;
            if (message.msg_flags & MSG_TRUNC)
                problem = "the request is longer than " + std::to_string(ConverterProtocol::MaximumMessage) + " bytes";
            else if ((message.msg_flags & MSG_CTRUNC) || files.size() != 2)
                problem = "a request brings two files, the input and the output";
            else
                request = Request::decode(std::string_view(buffer.get(), std::size_t(length)), problem);
            if (request)
                reply = m_handler.handle(*request, files[0], files[1]);
            else
                reply = Reply::failure(ConverterProtocol::BadRequest).withMessage(problem);
            // Closed before the reply goes: then the output is the other side's alone.
            for (int file : files)
                ::close(file);
        }

        const std::string text = reply->encode();
        ssize_t sent;
        do
            sent = ::send(m_socket, text.data(), text.size(), MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        if (sent < 0) {
            m_error = std::string("cannot send a reply: ") + std::strerror(errno);
            return 1;
        }
        answered = true;
    }
}
