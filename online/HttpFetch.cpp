#include "online/HttpFetch.h"

#include "online/ServerText.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace pixolt {

FetchResult PostEmptyForm(const HttpRequest& request, int timeoutMs) {
    FetchResult result;
    const QString where = request.url.toDisplayString();
    if (!request.url.isValid() || request.url.host().isEmpty()) {
        result.error = QStringLiteral("Invalid server address: %1").arg(where);
        return result;
    }

    QNetworkAccessManager manager;
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (!request.userAgent.isEmpty())
        req.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);

    QNetworkReply* reply = manager.post(req, QByteArray());
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > kMaxDocumentBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        reply->abort();
        loop.quit();
    });
    if (!reply->isFinished()) {
        limit.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        limit.stop();
    }
    if (!result.timedOut && !tooLarge) body += reply->readAll();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString reason = QString::fromUtf8(
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    if (result.timedOut) {
        result.error = QStringLiteral("%1: the server did not answer within %2 seconds.")
                           .arg(where)
                           .arg(QString::number(timeoutMs / 1000.0, 'g', 3));
    } else if (tooLarge) {
        result.error = QStringLiteral("%1: the answer is too large.").arg(where);
    } else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        result.error = QStringLiteral("%1: HTTP %2 %3")
                           .arg(where)
                           .arg(status.toInt())
                           .arg(ServerTextLine(reason));
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = QStringLiteral("%1: %2").arg(where, reply->errorString());
    } else if (!status.isValid()) {
        result.error = QStringLiteral("%1: no HTTP answer.").arg(where);
    } else {
        result.ok = true;
        result.body = QString::fromUtf8(body);
    }
    // The manager is about to go; the reply must not outlive it unanswered.
    reply->abort();
    delete reply;
    return result;
}

} // namespace pixolt
