#include "TestHttpServer.h"

#include <QTcpSocket>

namespace pixolt::test {

TestHttpServer::TestHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &TestHttpServer::OnConnection);
}

TestHttpServer::~TestHttpServer() {
    server_.close();
}

QString TestHttpServer::HostSetting() const {
    return QStringLiteral("127.0.0.1:%1").arg(Port());
}

QList<QByteArray> TestHttpServer::Paths() const {
    QList<QByteArray> paths;
    for (const auto& r : requests_)
        paths.append(r.path);
    return paths;
}

quint16 TestHttpServer::ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void TestHttpServer::OnConnection() {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { OnData(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            buffers_.remove(s);
            s->deleteLater();
        });
    }
}

void TestHttpServer::OnData(QTcpSocket* s) {
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    RecordedRequest req;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            req.headers[lines[i].left(colon).trimmed().toLower()] =
                lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = req.headers.value("content-length", "0").toLongLong();
    if (buf.size() < end + 4 + length) return;
    req.body = buf.mid(end + 4, length);
    buf.remove(0, end + 4 + length);
    requests_.append(req);
    if (silent_) return;

    const CannedResponse r =
        responses_.value(req.path, CannedResponse{404, "Not Found", "no such document", {}});
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    out += "Content-Type: text/xml; charset=utf-8\r\n";
    for (const auto& [name, value] : r.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += r.body;
    s->write(out);
    s->disconnectFromHost();
}

} // namespace pixolt::test
