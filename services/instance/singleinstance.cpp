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
// A peer that connects and never finishes its message is dropped after this time.
const int PeerWait = 10000;

QString socketName(const QString &folder)
{
    return folder + QLatin1String("/vitrello.socket");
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
    // The socket file goes with the listening start, so the next start need not find it stale.
    if (m_server)
        m_server->close();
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
    const QString lockFile = m_folder + QLatin1String("/vitrello.lock");
    const int lock = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const auto unlock = qScopeGuard([lock] {
        if (lock >= 0)
            ::close(lock);
    });
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        m_problem = tr("%1: %2").arg(lockFile, QString::fromLocal8Bit(std::strerror(errno)));
        return Start::Alone;
    }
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

void SingleInstance::acceptPeers()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!sameUser(*peer)) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readMessage(peer); });
        QTimer::singleShot(PeerWait, peer, [peer] { peer->abort(); });
        peer->putChar(Greeting);
    }
}

void SingleInstance::readMessage(QLocalSocket *peer)
{
    char size[4];
    if (peer->peek(size, sizeof size) < qint64(sizeof size))
        return;
    const quint32 length = qFromBigEndian<quint32>(size);
    if (length > quint32(MaxMessageSize)) {
        peer->abort();
        return;
    }
    if (peer->bytesAvailable() < qint64(sizeof size) + length)
        return;
    peer->skip(sizeof size);
    const QByteArray message = peer->read(length);
    // The peer may end as soon as it has the answer; adding the paths may take a while.
    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
    peer->putChar(Taken);
    peer->disconnectFromServer();

    QStringList paths;
    for (const QByteArray &path : message.split('\0')) {
        if (!path.isEmpty())
            paths << QFile::decodeName(path);
    }
    // Announced from the event loop, not from within the socket's own signal: adding a folder
    // tree lets events through, among them the end of this connection, which deletes the socket.
    QMetaObject::invokeMethod(this, [this, paths] { emit pathsReceived(paths); }, Qt::QueuedConnection);
}
