#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace pixolt::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct CannedResponse {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// A small HTTP/1.1 server on 127.0.0.1 in the test's own thread: it records
// every request and answers from a table of paths (404 for others), or, when
// silent, accepts and reads but never answers. It only runs while the code
// under test waits in an event loop, which is how that code waits.
class TestHttpServer : public QObject {
public:
    TestHttpServer();
    ~TestHttpServer() override;

    quint16 Port() const { return server_.serverPort(); }
    // "127.0.0.1:<port>", the form the host settings take.
    QString HostSetting() const;

    void Respond(const QByteArray& path, const CannedResponse& response) {
        responses_[path] = response;
    }
    void SetSilent(bool silent) { silent_ = silent; }

    const QList<RecordedRequest>& Requests() const { return requests_; }
    QList<QByteArray> Paths() const;

    // A port on 127.0.0.1 where nothing listens.
    static quint16 ClosedPort();

private:
    void OnConnection();
    void OnData(class QTcpSocket* socket);

    QTcpServer server_;
    QHash<class QTcpSocket*, QByteArray> buffers_;
    QHash<QByteArray, CannedResponse> responses_;
    QList<RecordedRequest> requests_;
    bool silent_ = false;
};

} // namespace pixolt::test
