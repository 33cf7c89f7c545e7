#include "services/conversion/startedconverter.h"

#include "protocol/converterlaunch.h"
#include "protocol/protocol.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The inode of the file a process has open at this descriptor, when it is of this kind
// ("socket", "pipe"); 0 when it is not, or cannot be read.
unsigned long openInode(int pid, int descriptor, const std::string &kind)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return 0;
    const std::string text(target, std::size_t(length));
    const std::string prefix = kind + ":[";
    if (text.compare(0, prefix.size(), prefix) != 0 || text.back() != ']')
        return 0;
    return std::strtoul(text.c_str() + prefix.size(), nullptr, 10);
}

// The inode of the other end of this process's local socket with the given inode, as the
// kernel's socket diagnostics tell it; 0 when it has none or they cannot be asked.
unsigned long peerInode(unsigned long inode)
{
    const int diagnostics = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diagnostics < 0)
        return 0;
    struct
    {
        nlmsghdr header;
        unix_diag_req request;
    } question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST;
    question.request.sdiag_family = AF_UNIX;
    question.request.udiag_ino = std::uint32_t(inode);
    question.request.udiag_states = ~0u;
    question.request.udiag_show = UDIAG_SHOW_PEER;
    question.request.udiag_cookie[0] = question.request.udiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    alignas(nlmsghdr) char answer[8192];
    ssize_t length = -1;
    if (::sendto(diagnostics, &question, sizeof question, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel)
        == ssize_t(sizeof question)) {
        while ((length = ::recv(diagnostics, answer, sizeof answer, 0)) < 0 && errno == EINTR) {
        }
    }
    ::close(diagnostics);
    const auto *header = reinterpret_cast<const nlmsghdr *>(answer);
    if (length < 0 || !NLMSG_OK(header, std::uint32_t(length)) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
        return 0;
    const auto *found = static_cast<const unix_diag_msg *>(NLMSG_DATA(header));
    int rest = int(header->nlmsg_len - NLMSG_LENGTH(sizeof *found));
    for (auto *field = reinterpret_cast<const rtattr *>(found + 1); RTA_OK(field, rest);
         field = RTA_NEXT(field, rest)) {
        if (field->rta_type == UNIX_DIAG_PEER)
            return *static_cast<const std::uint32_t *>(RTA_DATA(field));
    }
    return 0;
}

unsigned long inodeOf(int descriptor)
{
    struct stat found;
    return ::fstat(descriptor, &found) == 0 ? found.st_ino : 0;
}

// Whether the socket is a packet socket whose other end the process has at the converter's
// socket descriptor, and errors the read end of the pipe that is its standard error.
bool isConnectedTo(int pid, int socket, int errors)
{
    int type = 0;
    socklen_t size = sizeof type;
    if (::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_SEQPACKET)
        return false;
    const unsigned long converterEnd = openInode(pid, ConverterProtocol::SocketDescriptor, "socket");
    const unsigned long errorPipe = openInode(pid, STDERR_FILENO, "pipe");
    return converterEnd != 0 && peerInode(inodeOf(socket)) == converterEnd && errorPipe != 0
           && inodeOf(errors) == errorPipe;
}

} // namespace

StartedConverter::StartedConverter(StartedConverter &&other) noexcept
    : m_pid(std::exchange(other.m_pid, 0))
    , m_pidfd(std::exchange(other.m_pidfd, -1))
    , m_socket(std::exchange(other.m_socket, -1))
    , m_errors(std::exchange(other.m_errors, -1))
{
}

StartedConverter &StartedConverter::operator=(StartedConverter &&other) noexcept
{
    if (this != &other) {
        end();
        m_pid = std::exchange(other.m_pid, 0);
        m_pidfd = std::exchange(other.m_pidfd, -1);
        m_socket = std::exchange(other.m_socket, -1);
        m_errors = std::exchange(other.m_errors, -1);
    }
    return *this;
}

StartedConverter::~StartedConverter()
{
    end();
}

StartedConverter StartedConverter::takeHandedOver()
{
    StartedConverter started;
    const char *text = std::getenv(ConverterLaunch::HandOverVariable);
    if (!text)
        return started;
    int pid = 0;
    int socket = -1;
    int errors = -1;
    char beyond = 0;
    const bool read = std::sscanf(text, "%d,%d,%d%c", &pid, &socket, &errors, &beyond) == 3;
    // Neither the window's program nor a converter is to see it.
    ::unsetenv(ConverterLaunch::HandOverVariable);
    if (!read || pid <= 0)
        return started;
    for (const int descriptor : {socket, errors}) {
        if (descriptor > STDERR_FILENO)
            ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }

    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return started; // gone, or no process of ours
    // Only a process's own child can be waited for; nothing is collected yet.
    siginfo_t info{};
    if (::waitid(idtype_t(P_PIDFD), id_t(pidfd), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        ::close(pidfd);
        return started;
    }
    started.m_pid = pid;
    started.m_pidfd = pidfd;
    const bool named = socket > STDERR_FILENO && errors > STDERR_FILENO && socket != errors;
    if (named) {
        started.m_socket = socket;
        started.m_errors = errors;
    }
    if (!named || info.si_pid != 0 || !isConnectedTo(pid, socket, errors))
        started.end(); // ended already, or not the converter the descriptors lead to
    return started;
}

void StartedConverter::end()
{
    if (m_pidfd >= 0) {
        ::syscall(SYS_pidfd_send_signal, m_pidfd, SIGKILL, nullptr, 0);
        siginfo_t info{};
        while (::waitid(idtype_t(P_PIDFD), id_t(m_pidfd), &info, WEXITED) < 0 && errno == EINTR) {
        }
        ::close(m_pidfd);
    }
    for (const int descriptor : {m_socket, m_errors}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    release();
}

void StartedConverter::release()
{
    m_pid = 0;
    m_pidfd = -1;
    m_socket = -1;
    m_errors = -1;
}
