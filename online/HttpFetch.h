#pragma once

#include "lang/Language.h"
#include <QByteArray>
#include <QList>

#include <QString>
#include <QUrl>

#include <utility>

namespace pixolt {

// How long one request may take before it is given up, in milliseconds. A
// server that accepts the connection and then stays silent would otherwise
// hold the program for as long as it likes.
inline constexpr int kRequestTimeoutMs = 10000;

// Documents from our servers are a few kilobytes; anything far beyond that
// is not one of them and is not kept in memory.
inline constexpr qint64 kMaxDocumentBytes = 1 << 20;

struct HttpRequest {
    QUrl url;
    QByteArray userAgent;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

struct FetchResult {
    bool ok = false;
    QString body;        // the response decoded as UTF-8 when ok
    QString error;       // what went wrong, in English, when not ok
    LangMessage message; // the same for the user, in the window's language
    bool timedOut = false;
};

// Sends a POST with an empty form body and waits for the whole answer,
// following redirects that do not lower security. Only a 2xx answer counts
// as success. While it waits, the thread's event loop keeps running (windows
// paint, timers fire) but user input is held back until it returns, so the
// caller sees the same blocking step as before without a frozen window.
FetchResult PostEmptyForm(const HttpRequest& request, int timeoutMs = kRequestTimeoutMs);

} // namespace pixolt
