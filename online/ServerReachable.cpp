/*
 * Tries a TCP connection while a local event loop keeps the program running. Connection, error and
 * timeout all just end the loop; the socket's state afterwards decides the result.
 */
#include "online/ServerReachable.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace pixolt {

bool ServerReachable(const QString& host, quint16 port, int timeoutMs) {
    if (host.isEmpty() || port == 0) return false;
    QTcpSocket socket;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    socket.connectToHost(host, port);
    // An attempt that settled inside connectToHost has already sent its signal, so a loop started
    // now would sit out the whole timeout.
    if (socket.state() != QAbstractSocket::ConnectedState &&
        socket.state() != QAbstractSocket::UnconnectedState) {
        limit.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const bool reached = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    return reached;
}

} // namespace pixolt
