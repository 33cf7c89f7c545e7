#include "services/instance/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char Greeting = 'V';
const char Taken = 'T';
// The longest message taken, in bytes: far more paths than a file manager hands over.
const int MaxMessageSize = 16 * 1024 * 1024;
// How long a start waits for the window already open to greet it or to take its paths. The
// window handles its events even during a run, so it answers at once unless it hangs.
const int AnswerWait = 5000;
// A peer served is dropped when it has not finished its message this long after its greeting;
// a start hands its paths over at once.
const int PeerWait = 3000;
// Peers served at once, and peers that wait for their greeting; any more are turned away. A
// start turned away or left waiting opens a window of its own.
const int MaxPeers = 4;
const int MaxWaiting = 32;
// What the peers served have sent, all together, is never more than one longest message. What
// a peer may send before it is read is bounded by this, so a peer that sends without waiting
// for its greeting holds no more.
const qint64 MaxHeldBytes = 4 + qint64(MaxMessageSize);
const qint64 ChunkSize = 64 * 1024;

const char DeadlineName[] = "vitrello-peer-deadline";

QTimer *deadlineOf(const QLocalSocket *peer)
{
    return peer->findChild<QTimer *>(QLatin1String(DeadlineName), Qt::FindDirectChildrenOnly);
}

QString socketName(const QString &folder)
{
    return folder + QLatin1String("/vitrello.socket");
}

QByteArray lockName(const QString &folder)
{
    return QFile::encodeName(folder + QLatin1String("/vitrello.lock"));
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder is the user's own and nobody else may enter it, so nobody else can put a socket
// or a lock there, or reach ours. A symbolic link is not followed: its target could be anyone's.
bool isPrivateFolder(const QString &folder, QString *problem)
{
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        *problem = SingleInstance::tr("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *problem = SingleInstance::tr("%1 is not a folder").arg(folder);
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *problem = SingleInstance::tr("%1 belongs to another user").arg(folder);
        return false;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *problem = SingleInstance::tr("%1 may be entered by other users (mode %2)")
                       .arg(folder)
                       .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
        return false;
    }
    return true;
}

bool sameUser(const QLocalSocket &peer)
{
    struct ucred credentials;
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(peer.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

// The folder for the socket: the user's runtime folder, or when there is none (or it is not
// private) a folder of the user's own in the temporary folder. Empty, with the reason, when
// neither is owned by the user alone.
QString socketFolder(QString *problem)
{
    QStringList problems;
    QString reason;
    // Qt's runtime location is XDG_RUNTIME_DIR when that is set; without it Qt would make up
    // a folder and warn, so the own folder below is taken straight away.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty() && isPrivateFolder(runtime, &reason))
            return runtime;
        problems << (runtime.isEmpty() ? SingleInstance::tr("there is no runtime folder") : reason);
    }
    const QString own = QDir::tempPath() + QLatin1String("/vitrello-") + QString::number(::geteuid());
    // An existing entry of that name is checked below like a new one.
    ::mkdir(QFile::encodeName(own).constData(), S_IRWXU);
    if (isPrivateFolder(own, &reason))
        return own;
    problems << reason;
    *problem = problems.join(QLatin1String("; "));
    return QString();
}

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
    removeFiles();
}

// The socket file and the lock file go with the listening start, so that nothing of it stays
// once it has ended. The lock file goes only while nobody holds it: a start that has it open
// finds it gone after taking it and takes a new one (see lockFile()).
void SingleInstance::removeFiles()
{
    if (!m_server)
        return;
    const QByteArray lockPath = lockName(m_folder);
    const int lock = ::open(lockPath.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    const bool locked = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    m_server->close();
    if (locked)
        ::unlink(lockPath.constData());
    if (lock >= 0)
        ::close(lock);
}

// Opens and takes the lock file; -1 when it cannot. A window that ended may have removed the
// file while this start waited for it: then the file taken is no longer the one of that name.
int SingleInstance::lockFile()
{
    const QByteArray path = lockName(m_folder);
    for (;;) {
        const int lock = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (lock < 0)
            return -1;
        struct stat held;
        struct stat named;
        if (::flock(lock, LOCK_EX) != 0 || ::fstat(lock, &held) != 0) {
            ::close(lock);
            return -1;
        }
        if (::stat(path.constData(), &named) == 0 && sameFile(held, named))
            return lock;
        ::close(lock);
    }
}

QString SingleInstance::socketPath() const
{
    return m_folder.isEmpty() ? QString() : socketName(m_folder);
}

SingleInstance::Start SingleInstance::start(const QStringList &paths)
{
    m_folder = socketFolder(&m_problem);
    if (m_folder.isEmpty())
        return Start::Alone;
    // Looking for a window and listening happen under a lock, so that of two starts at the same
    // moment the second finds the first one's socket instead of taking its place. The system
    // lets go of the lock when its holder ends, however it ends, and a holder keeps it only as
    // long as its waits for an answer allow.
    const int lock = lockFile();
    if (lock < 0) {
        m_problem = tr("%1: %2").arg(QFile::decodeName(lockName(m_folder)),
                                     QString::fromLocal8Bit(std::strerror(errno)));
        return Start::Alone;
    }
    const auto unlock = qScopeGuard([lock] { ::close(lock); });
    const QString name = socketName(m_folder);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(AnswerWait)) {
        if (handOver(socket, paths))
            return Start::HandedOver;
        return Start::Alone;
    }
    // Nobody answers on the socket: it was left by a start that ended without removing it.
    return listen(name) ? Start::Listening : Start::Alone;
}

bool SingleInstance::handOver(QLocalSocket &socket, const QStringList &paths)
{
    // The paths go only after the greeting, so a window that hangs never gets them late, after
    // this start has opened a window of its own for them.
    char answer = 0;
    if (!socket.waitForReadyRead(AnswerWait) || !socket.getChar(&answer) || answer != Greeting) {
        m_problem = tr("the Vitrello window already open does not answer");
        return false;
    }
    QByteArray message;
    for (const QString &path : paths)
        message += QFile::encodeName(path) + '\0';
    if (message.size() > MaxMessageSize) {
        m_problem = tr("too many paths to hand over (%1 bytes)").arg(message.size());
        return false;
    }
    char size[4];
    qToBigEndian(quint32(message.size()), size);
    socket.write(size, sizeof size);
    socket.write(message);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(AnswerWait)) {
    }
    if (!socket.waitForReadyRead(AnswerWait) || !socket.getChar(&answer) || answer != Taken) {
        m_problem = tr("the Vitrello window already open did not take the paths");
        return false;
    }
    return true;
}

bool SingleInstance::listen(const QString &name)
{
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        m_problem = tr("cannot listen on %1: %2").arg(name, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptPeers);
    return true;
}

// Every connection is taken at once, so that none sends into a buffer of its own unread; a few
// are served, some wait for a place, the rest are turned away.
void SingleInstance::acceptPeers()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        peer->setReadBufferSize(ChunkSize);
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!sameUser(*peer) || m_waiting.size() >= MaxWaiting) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        connect(peer, &QObject::destroyed, this, [this, peer] { forget(peer); });
        // A start waits no longer than this for its greeting.
        auto *deadline = new QTimer(peer);
        deadline->setObjectName(QLatin1String(DeadlineName));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, peer, [this, peer] { dropPeer(peer); });
        deadline->start(AnswerWait);
        m_waiting.append(peer);
    }
    serveWaiting();
}

void SingleInstance::serveWaiting()
{
    while (m_received.size() < MaxPeers && !m_waiting.isEmpty()) {
        QLocalSocket *peer = m_waiting.takeFirst();
        m_received.insert(peer, Message());
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readMessage(peer); });
        deadlineOf(peer)->start(PeerWait);
        peer->putChar(Greeting);
        if (peer->bytesAvailable() > 0)
            readMessage(peer);
    }
}

// The paths of a whole message, each ended by a NUL byte. One longer than any path the system
// opens names nothing and is left out.
QStringList SingleInstance::pathsOf(const Message &message)
{
    QStringList paths;
    QByteArray path;
    bool tooLong = false;
    qint64 skip = 4; // the length
    for (const QByteArray &piece : message.pieces) {
        const char *at = piece.constData() + qMin(skip, qint64(piece.size()));
        const char *end = piece.constData() + piece.size();
        skip -= at - piece.constData();
        while (at < end) {
            const auto *nul = static_cast<const char *>(std::memchr(at, '\0', std::size_t(end - at)));
            const char *stop = nul ? nul : end;
            tooLong = tooLong || path.size() + (stop - at) >= PATH_MAX;
            if (!tooLong)
                path.append(at, stop - at);
            if (!nul)
                break;
            if (!path.isEmpty() && !tooLong)
                paths << QFile::decodeName(path);
            path.clear();
            tooLong = false;
            at = nul + 1;
        }
    }
    if (!path.isEmpty() && !tooLong) // the last path without its NUL
        paths << QFile::decodeName(path);
    return paths;
}

void SingleInstance::dropPeer(QLocalSocket *peer)
{
    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
    peer->abort();
    peer->deleteLater();
    forget(peer);
}

// A peer that went, or was dropped, frees what it held and its place at once.
void SingleInstance::forget(QLocalSocket *peer)
{
    m_waiting.removeOne(peer);
    const auto served = m_received.find(peer);
    if (served == m_received.end())
        return;
    m_heldBytes -= served->size;
    m_received.erase(served);
    serveWaiting();
}

// The message is read as it comes, a piece at a time: the length it announces is a limit, not
// a size to make room for.
void SingleInstance::readMessage(QLocalSocket *peer)
{
    const auto served = m_received.find(peer);
    if (served == m_received.end())
        return;
    Message &message = *served;
    while (peer->bytesAvailable() > 0) {
        const QByteArray piece = peer->read(ChunkSize);
        if (m_heldBytes + piece.size() > MaxHeldBytes) {
            dropPeer(peer);
            return;
        }
        m_heldBytes += piece.size();
        message.size += piece.size();
        message.pieces.append(piece);
        if (message.length < 0 && message.size >= 4) {
            QByteArray size;
            for (int i = 0; size.size() < 4; ++i)
                size += message.pieces.at(i).left(4 - size.size());
            message.length = qFromBigEndian<quint32>(size.constData());
        }
        if (message.length > MaxMessageSize || (message.length >= 0 && message.size > 4 + message.length)) {
            dropPeer(peer);
            return;
        }
        if (message.length >= 0 && message.size == 4 + message.length)
            break;
    }
    if (message.length < 0 || message.size < 4 + message.length)
        return;
    const QStringList paths = pathsOf(message);
    m_heldBytes -= message.size;
    message = Message();
    // The peer may end as soon as it has the answer; adding the paths may take a while.
    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
    deadlineOf(peer)->stop();
    peer->putChar(Taken);
    peer->disconnectFromServer();

    // Announced from the event loop, not from within the socket's own signal: adding a folder
    // tree lets events through, among them the end of this connection, which deletes the socket.
    QMetaObject::invokeMethod(this, [this, paths] { emit pathsReceived(paths); }, Qt::QueuedConnection);
}

// The meta-object code goes with this file rather than with the rest of the services', so that
// a program without a window (the command line) links none of Qt's local sockets.
#include "moc_singleinstance.cpp"
