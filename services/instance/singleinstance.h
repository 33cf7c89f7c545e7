#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One window per user. The first start listens on a local socket in the user's private
// runtime folder; a later start connects, hands its paths to the window already open and
// ends. Only the same user can reach the socket: the folder and the socket are private, and
// the listening side checks the uid of every peer as well. A socket left by a start that was
// killed is replaced; starts at the same moment take turns under a lock file beside the socket.
//
// On the socket the listening side greets a peer with one byte; the peer then sends the
// length of its message (4 bytes, big-endian) and its paths as the system spells them, each
// ended by a NUL byte; the listening side answers with one byte once it has taken them.
// The listening side serves a few peers at a time (the others wait for their greeting), holds
// no more than what they have sent within a limit of bytes for all of them together, and drops
// a peer that has not finished its message within a short time. The socket and the lock file
// go when the listening start ends.
//
// This knows no window: received paths are announced through pathsReceived.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start {
        Listening,  // the first start: later starts hand their paths to this one
        HandedOver, // a window already open took the paths; this start has nothing left to do
        Alone,      // no safe way to reach or be reached by another start (see problem())
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands paths (absolute) to the window already open, or becomes the start that later ones
    // hand theirs to. Two first starts at the same moment end with one of them listening.
    Start start(const QStringList &paths);
    // Why the start is alone.
    QString problem() const { return m_problem; }
    // The socket listened on or connected to; empty before start() or without a folder.
    QString socketPath() const;

signals:
    // A later start handed these paths over.
    void pathsReceived(const QStringList &paths);

private:
    bool handOver(QLocalSocket &socket, const QStringList &paths);
    bool listen(const QString &name);
    void acceptPeers();
    void readMessage(QLocalSocket *peer);
    void serveWaiting();
    void dropPeer(QLocalSocket *peer);
    void forget(QLocalSocket *peer);
    int lockFile();
    void removeFiles();

    QString m_folder;
    QString m_problem;
    QLocalServer *m_server = nullptr;
    // What a peer served has sent so far, in the pieces it came in: a message grows without
    // ever being copied into a larger block.
    struct Message
    {
        QList<QByteArray> pieces;
        qint64 size = 0;
        qint64 length = -1; // announced; -1 until its 4 bytes are in
    };
    static QStringList pathsOf(const Message &message);

    // What each peer now served has sent so far, and all of it together.
    QHash<QLocalSocket *, Message> m_received;
    qint64 m_heldBytes = 0;
    // Peers not greeted yet, in the order they came.
    QList<QLocalSocket *> m_waiting;
};
