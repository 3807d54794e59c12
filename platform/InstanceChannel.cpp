#include "platform/InstanceChannel.h"

#include "platform/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace pixolt {

namespace {
// Changes whenever the message's layout does, so that copies of different
// versions refuse each other's messages instead of misreading them.
constexpr quint32 kMessageFormat = 0x50580001;
constexpr char kTaken = '1';
// A message larger than this is no start's command line.
constexpr qint64 kMaxMessageBytes = 16 * 1024 * 1024;
} // namespace

QString InstanceSocketPath(const QString& executableName) {
    const QString folder = SingleInstance::LockFolder();
    if (folder.isEmpty() || executableName.isEmpty()) return QString();
    return folder + QLatin1Char('/') + executableName + QStringLiteral(".socket");
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    // Only this user may hand files over.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::Accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen(const QString& socketPath) {
    if (socketPath.isEmpty()) return false;
    // Whoever reaches this holds the lock, so a socket file found here is a
    // crashed copy's leftover.
    QLocalServer::removeServer(socketPath);
    return server_->listen(socketPath);
}

QString InstanceServer::ErrorText() const {
    return server_->errorString();
}

void InstanceServer::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        if (socket->bytesAvailable() > 0) Read(socket);
    }
}

void InstanceServer::Read(QLocalSocket* socket) {
    if (socket->bytesAvailable() > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_0);
    in.startTransaction();
    quint32 format = 0;
    QStringList paths;
    in >> format;
    if (in.status() == QDataStream::Ok && format != kMessageFormat) {
        in.abortTransaction();
        socket->abort();
        return;
    }
    in >> paths;
    if (!in.commitTransaction()) {
        // Not all of it has arrived; a damaged message ends the connection.
        if (in.status() != QDataStream::ReadPastEnd) socket->abort();
        return;
    }
    socket->write(&kTaken, 1);
    socket->flush();
    socket->disconnectFromServer();
    if (!paths.isEmpty()) emit PathsReceived(paths);
}

bool SendPathsToRunningCopy(const QString& socketPath, const QStringList& paths, int timeoutMs) {
    if (socketPath.isEmpty()) return false;
    QStringList absolute;
    for (const QString& p : paths)
        absolute << QFileInfo(p).absoluteFilePath();

    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << kMessageFormat << absolute;
    }

    // The running copy takes the lock before it listens; a start right after
    // it may find no socket yet, so connecting is tried until the deadline.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.abort();
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) return false;
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kTaken;
}

} // namespace pixolt
