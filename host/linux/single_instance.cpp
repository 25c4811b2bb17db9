/*
 * Decides which copy of the program owns a folder and lets a later copy reach it. tryStart takes
 * the lock before the constructor touches the socket, so only the lock's holder removes and
 * reopens it. askToRaise and answer are the two ends of a one-line exchange, and they meet because
 * socketName gives both the same name for the same folder path.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>

#include "prefs/instance_lock.h"

namespace {

// Both messages end in a newline because each side waits for canReadLine before it reads.
constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaised[] = "raised\n";
// A socket path longer than this does not fit in sockaddr_un on every system.
constexpr qsizetype kMaxSocketPath = 100;

}  // namespace

QString SingleInstance::socketName(const QString& folder) {
    const QString canonical = QFileInfo(folder).absoluteFilePath();
    const QString inFolder = QDir(canonical).filePath(QStringLiteral("instance.socket"));
#ifndef Q_OS_WIN
    // Counted in encoded bytes, not characters: a folder path of 84 ASCII bytes plus the 16 of
    // "/instance.socket" makes 100 and fits; one byte more leads to the hashed name.
    if (inFolder.toLocal8Bit().size() <= kMaxSocketPath)
        return inFolder;
#endif
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("the-vornak-") + QString::fromLatin1(digest);
}

std::unique_ptr<SingleInstance> SingleInstance::tryStart(const QString& folder) {
    auto lock = prefs::InstanceLock::tryAcquire(folder);
    if (!lock)
        return nullptr;
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(lock), folder));
}

SingleInstance::SingleInstance(std::unique_ptr<prefs::InstanceLock> lock, const QString& folder)
    : m_lock(std::move(lock)), m_server(new QLocalServer(this)) {
    const QString name = socketName(folder);
    // Has to be set before listen(), which creates the socket with these permissions.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, a socket of that name can only be left over from a copy that died.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        std::fprintf(stderr, "THE VORNAK: a second start cannot raise this window: %s\n",
                     m_server->errorString().toLocal8Bit().constData());
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

// Defined here because deleting the lock needs the complete InstanceLock type, which the header
// only declares.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::listening() const {
    return m_server->isListening();
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // Nothing but the request is ever sent: a longer line is not ours.
                if (socket->bytesAvailable() > 64)
                    socket->abort();
                // Only part of a line has arrived; the next readyRead runs this again.
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line == kRaiseRequest) {
                if (m_raise)
                    m_raise();
                // Sent once the handler has returned, and also when none is set, so the answer
                // proves a running copy rather than a raised window.
                socket->write(kRaised);
                socket->flush();
            }
            // Pending bytes are still written before the close; disconnected then deletes the
            // socket.
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askToRaise(const QString& folder, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketName(folder));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The answer may come in pieces. These waits block without an event loop, so main can call
    // this before exec().
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine(64) == kRaised;
}
