#pragma once

// One HTTP round trip with a deadline. Transport failures become cloud::Exception with
// "unavailable" (no connection, refused, reset, TLS failure) or "deadline-exceeded" (no answer
// in time), so that callers can tell a lost connection from a refusal by the service.

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace cloud::rest {

class RequestCounter;

struct HttpRequest {
    std::string operation;  // for the request counter
    QByteArray method = "GET";
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Larger responses are cut off and reported through `HttpResponse::tooLarge`.
    qint64 maxResponseBytes = -1;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    bool tooLarge = false;
    bool ok() const { return status >= 200 && status < 300; }
};

class HttpClient : public std::enable_shared_from_this<HttpClient> {
public:
    HttpClient(std::chrono::milliseconds timeout, std::shared_ptr<RequestCounter> counter);
    ~HttpClient();

    [[nodiscard]] QCoro::Task<HttpResponse> send(HttpRequest request);
    std::chrono::milliseconds timeout() const { return m_timeout; }

private:
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<RequestCounter> m_counter;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

// A URL from an already percent-encoded text (no further decoding or normalisation).
QUrl encodedUrl(const QByteArray& text);
// One path segment, percent-encoded (everything but the unreserved characters).
QByteArray encodeSegment(const std::string& segment);

}  // namespace cloud::rest
