#include "online/HttpFetch.h"

#include "online/ServerText.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace pixolt {

namespace {

void Fail(FetchResult& result, LangMessage message) {
    result.error = message.In(kEnglish);
    result.message = std::move(message);
}

} // namespace

FetchResult PostEmptyForm(const HttpRequest& request, int timeoutMs) {
    FetchResult result;
    const QString where = request.url.toDisplayString();
    if (!request.url.isValid() || request.url.host().isEmpty()) {
        Fail(result, {"NetAddressLng", {where}});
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
        Fail(result, {"NetTimeoutLng", {where, QString::number(timeoutMs / 1000.0, 'g', 3)}});
    } else if (tooLarge) {
        Fail(result, {"NetTooLargeLng", {where}});
    } else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        Fail(result,
             {"NetHttpLng", {where, QString::number(status.toInt()), ServerTextLine(reason)}});
    } else if (reply->error() != QNetworkReply::NoError) {
        // Qt's own words, in the language of Qt's translations.
        Fail(result, {"NetErrorLng", {where, reply->errorString()}});
    } else if (!status.isValid()) {
        Fail(result, {"NetNoAnswerLng", {where}});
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
