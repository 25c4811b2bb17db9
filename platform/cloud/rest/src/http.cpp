/*
 * Sends one HTTP request as a coroutine and sorts the outcome: a response with whatever status the
 * service gave, a response flagged as too large, or a cloud::Exception when no status arrived. The
 * request is reported to an optional counter before it goes out, and its time on the wire is
 * bracketed by a scope object. Deadline, size limit and redirects are handled here, so callers
 * only judge the status. Two small helpers build URLs and path segments with controlled
 * percent-encoding.
 */
#include "http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include "cloud/exception.h"
#include "cloud/rest/rest_backend.h"

namespace cloud::rest {

namespace {

std::string describeUrl(const QUrl& url) {
    // Never the query: it may carry the API key.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString().toStdString();
}

bool isConnectionFailure(QNetworkReply::NetworkError e) {
    switch (e) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::UnknownProxyError:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The counter may be null. With manual redirects, a 3xx answer reaches the caller as an ordinary
// response for which ok() is false.
HttpClient::HttpClient(std::chrono::milliseconds timeout, std::shared_ptr<RequestCounter> counter)
    : m_timeout(timeout), m_counter(std::move(counter)),
      m_nam(std::make_unique<QNetworkAccessManager>()) {
    // Every call carries its own deadline; the manager's automatic redirects stay off so that a
    // redirect cannot carry a token elsewhere.
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// Defined here because the header only forward-declares QNetworkAccessManager, and destroying the
// unique_ptr needs the complete type.
HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    // Held in the coroutine frame, so the client and its access manager outlive the await even if
    // the caller drops its pointer. The client must therefore be owned by a shared_ptr; otherwise
    // shared_from_this throws.
    auto self = shared_from_this();
    QNetworkRequest req(request.url);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (m_counter) {
        m_counter->add(request.operation);
        m_counter->noteBody(request.operation, request.body);
    }
    // Pairs started() with finished() on each way out, including exceptions and destruction of the
    // suspended coroutine. The depth from started() is handed back to finished().
    struct OnWire {
        std::shared_ptr<RequestCounter> counter;
        int depth = 0;
        explicit OnWire(std::shared_ptr<RequestCounter> c) : counter(std::move(c)) {
            if (counter)
                depth = counter->started();
        }
        ~OnWire() {
            if (counter)
                counter->finished(depth);
        }
    } onWire(m_counter);

    // The QPointer turns null if the reply is destroyed during the await, which is tested right
    // after it. A GET that carries a body takes the custom-request path.
    QPointer<QNetworkReply> reply =
        request.body.isEmpty() && request.method == "GET"
            ? m_nam->get(req)
            : m_nam->sendCustomRequest(req, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(),
                                                                    [](QNetworkReply* r) {
                                                                        r->deleteLater();
                                                                    });
    bool tooLarge = false;
    // A negative limit means none. Both counts are compared, so with a limit of 1000 an announced
    // total of 5000 aborts at the first progress signal, while exactly 1000 bytes pass. An unknown
    // total is -1 and cannot trigger it.
    if (request.maxResponseBytes >= 0) {
        const qint64 limit = request.maxResponseBytes;
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, limit, &tooLarge](qint64 received, qint64 total) {
                             if (received > limit || total > limit) {
                                 tooLarge = true;
                                 reply->abort();
                             }
                         });
    }
    const bool finished = co_await qCoro(reply.data()).waitForFinished(m_timeout);
    if (!reply)
        throw Exception(codes::kUnavailable, "The connection was closed during the request.");
    if (!finished) {
        // abort() emits signals of its own, so the handlers go first.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        // The number is cut to four characters: 30000 ms gives "30.0" and 1500 ms gives "1.50".
        throw Exception(codes::kDeadlineExceeded,
                        "The service did not answer within " +
                            std::to_string(m_timeout.count() / 1000.0).substr(0, 4) +
                            " seconds (" + describeUrl(request.url) + ").");
    }
    QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
    HttpResponse response;
    response.tooLarge = tooLarge;
    // This must precede the error check: our own abort() leaves OperationCanceledError on the
    // reply, which would otherwise be reported as a timeout.
    if (tooLarge)
        co_return response;
    const auto error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also sets an error for 4xx and 5xx answers, so the presence of a status decides, not
    // error(). A 404 is returned with its body for the caller to interpret.
    if (!status.isValid()) {
        const std::string why = reply->errorString().toStdString();
        if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
            throw Exception(codes::kDeadlineExceeded, "The request timed out: " + why);
        if (isConnectionFailure(error) || error != QNetworkReply::NoError)
            throw Exception(codes::kUnavailable, "The service cannot be reached: " + why);
        throw Exception(codes::kUnavailable, "The service gave no answer: " + why);
    }
    response.status = status.toInt();
    response.body = reply->readAll();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    co_return response;
}

// StrictMode yields an invalid QUrl for malformed text, where the tolerant mode would try to
// repair it.
QUrl encodedUrl(const QByteArray& text) {
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

// A slash is encoded too: "a/b" becomes "a%2Fb" and stays one segment.
QByteArray encodeSegment(const std::string& segment) {
    return QUrl::toPercentEncoding(QString::fromStdString(segment));
}

}  // namespace cloud::rest
