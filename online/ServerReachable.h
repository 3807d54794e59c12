#pragma once

#include <QString>

namespace pixolt {

// How long the reachability test before an update check may take.
inline constexpr int kReachabilityTimeoutMs = 1000;

// True when a TCP connection to host:port opens within timeoutMs (name
// lookup included); the connection is closed again at once. Any failure
// gives false. Windows keep painting while it waits; user input waits.
bool ServerReachable(const QString& host, quint16 port, int timeoutMs);

} // namespace pixolt
