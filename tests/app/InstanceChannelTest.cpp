/*
 * Tests the channel through which a second start hands its paths to the running copy. An
 * InstanceServer listens on a socket in a temporary folder while SendPathsToRunningCopy() plays
 * the second start from another thread, and this thread's event loop has to turn for the server to
 * read and answer. Besides plain delivery, the tests cover a socket file left by a dead process
 * and messages the server must refuse without closing.
 */
#include "platform/InstanceChannel.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace pixolt;

namespace {

// Sends on another thread, as a second process would, while this thread's
// event loop serves the running copy's end.
struct Sent {
    bool taken = false;
    std::vector<QStringList> received;
};

Sent SendAndServe(InstanceServer& server, const QString& socketPath, const QStringList& paths,
                  int timeoutMs = 5000) {
    Sent s;
    // The context object of the connection: its end cuts the connection, so a signal after the
    // return does not reach a lambda whose s is gone.
    QObject guard;
    QObject::connect(&server, &InstanceServer::PathsReceived, &guard,
                     [&s](const QStringList& p) { s.received.push_back(p); });
    // std::launch::async is needed: a deferred task would make wait_for() report deferred for
    // ever, and the loop would not end.
    auto taken = std::async(std::launch::async,
                            [&] { return SendPathsToRunningCopy(socketPath, paths, timeoutMs); });
    while (taken.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    s.taken = taken.get();
    return s;
}

// What a crashed copy leaves behind: a socket file nobody listens on.
void LeaveDeadSocket(const QString& path) {
    // A bare socket is used because closing it leaves its file in place, as a crash does.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    ASSERT_LT(size_t(p.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

} // namespace

TEST(InstanceChannelTest, SocketIsPerExecutableNameInTheLockFolder) {
    const QString a = InstanceSocketPath(QStringLiteral("pixoltx"));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_NE(a, InstanceSocketPath(QStringLiteral("pixoltx-copy")));
    EXPECT_TRUE(InstanceSocketPath(QString()).isEmpty());
}

TEST(InstanceChannelTest, PathsArriveInOrderAndAbsolute) {
    const QString socket = test::MakeTempDir() + "/run.socket";
    InstanceServer server;
    ASSERT_TRUE(server.Listen(socket)) << server.ErrorText().toStdString();
    const QStringList paths = {"/photos/b.jpg", "relative/a.png", "/photos", "/x/ü ß.heic",
                               "/photos/b.jpg"};
    const Sent s = SendAndServe(server, socket, paths);
    EXPECT_TRUE(s.taken);
    ASSERT_EQ(s.received.size(), 1u);
    // Order, the folder and the repeated /photos/b.jpg stay as sent; the relative path alone is
    // changed, against the current folder.
    const QStringList expected = {"/photos/b.jpg",
                                  QDir::current().absoluteFilePath("relative/a.png"), "/photos",
                                  "/x/ü ß.heic", "/photos/b.jpg"};
    EXPECT_EQ(s.received[0], expected);

    // The channel serves one start after another.
    const Sent again = SendAndServe(server, socket, {"/second.png"});
    EXPECT_TRUE(again.taken);
    ASSERT_EQ(again.received.size(), 1u);
    EXPECT_EQ(again.received[0], QStringList{"/second.png"});
}

TEST(InstanceChannelTest, CrashedCopysSocketDoesNotBlock) {
    const QString socket = test::MakeTempDir() + "/run.socket";
    LeaveDeadSocket(socket);
    // A start while nobody listens ends after its wait, with nothing taken.
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(SendPathsToRunningCopy(socket, {"/a.png"}, 300));
    EXPECT_LT(t.elapsed(), 3000);

    InstanceServer server;
    // Listening has to succeed although the dead socket's file still holds the name.
    ASSERT_TRUE(server.Listen(socket)) << server.ErrorText().toStdString();
    const Sent s = SendAndServe(server, socket, {"/a.png"});
    EXPECT_TRUE(s.taken);
    ASSERT_EQ(s.received.size(), 1u);
}

TEST(InstanceChannelTest, ForeignMessagesAreRefusedAndTheChannelStaysOpen) {
    const QString socket = test::MakeTempDir() + "/run.socket";
    InstanceServer server;
    ASSERT_TRUE(server.Listen(socket));
    int received = 0;
    QObject::connect(&server, &InstanceServer::PathsReceived, [&received] { ++received; });

    QByteArray otherVersion;
    {
        QDataStream out(&otherVersion, QIODevice::WriteOnly);
        // The list is well formed; the leading number differs from the one in the truncated
        // message below, and that alone has to get it refused.
        out << quint32(0x50580099) << QStringList{"/a.png"};
    }
    // Another version's message; bytes that are no message at all; a list
    // that claims more entries than arrive before the sender goes.
    QByteArray truncated;
    {
        QDataStream out(&truncated, QIODevice::WriteOnly);
        // QDataStream writes a string list as a count and then the strings, so this reads as a
        // list of 1000 of which one arrives.
        out << quint32(0x50580001) << quint32(1000) << QStringLiteral("/a.png");
    }
    for (const QByteArray& bytes : {otherVersion, QByteArray("garbage"), truncated}) {
        QLocalSocket raw;
        raw.connectToServer(socket);
        ASSERT_TRUE(raw.waitForConnected(2000));
        raw.write(bytes);
        raw.waitForBytesWritten(2000);
        QElapsedTimer t;
        t.start();
        // The test waits for something not to happen, so it runs the loop for a fixed 200 ms.
        while (t.elapsed() < 200)
            QCoreApplication::processEvents();
        EXPECT_EQ(raw.bytesAvailable(), 0) << "nothing was acknowledged";
        raw.abort();
    }
    QCoreApplication::processEvents();
    // This has to come before the good message below, which raises the same counter.
    EXPECT_EQ(received, 0);

    const Sent s = SendAndServe(server, socket, {"/after.png"});
    EXPECT_TRUE(s.taken);
    EXPECT_EQ(s.received.size(), 1u);
}
