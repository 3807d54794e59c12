#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace pixolt {

// The socket through which a second start hands its files to the copy that
// runs: a local socket in the lock folder (see SingleInstance), named after
// the executable. The lock decides which copy runs; the socket only carries
// the paths.
//
// One message per connection: a QDataStream of a format word and the list of
// absolute paths; the running copy answers one byte once it has taken them.
QString InstanceSocketPath(const QString& executableName);

// The running copy's end. A socket file left by a crashed copy is removed
// before listening, so it never keeps a start from taking the channel.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens on the socket path; false (the reason in ErrorText) when that
    // is impossible. The program runs on without the channel then.
    bool Listen(const QString& socketPath);
    QString ErrorText() const;

signals:
    // The paths one start handed over, in its command line's order.
    void PathsReceived(const QStringList& paths);

private:
    void Accept();
    void Read(QLocalSocket* socket);
    QLocalServer* server_;
};

// The second start's end: hands the paths, made absolute against this
// process's current folder, to the copy listening on socketPath. True once
// that copy has acknowledged them; false when none answers within timeoutMs
// (it may still be starting; the caller ends anyway).
bool SendPathsToRunningCopy(const QString& socketPath, const QStringList& paths,
                            int timeoutMs = 5000);

} // namespace pixolt
