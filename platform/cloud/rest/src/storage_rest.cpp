// Objects over the Firebase Storage v0 REST protocol: multipart upload with the content type,
// a download URL made from the object's download token, downloads cut off at a size limit.

#include <QRandomGenerator>

#include "services.h"

namespace cloud::rest {

namespace {

// Each operation checks the bucket, builds an HttpRequest, lets authorize add the token, sends it
// and maps a failed answer through failure. The coroutines hold a shared pointer to the object so
// that it outlives their suspensions, which is why instances must be owned by a shared_ptr, as
// makeStorage ensures.
class StorageRest : public StorageBackend, public std::enable_shared_from_this<StorageRest> {
public:
    explicit StorageRest(std::shared_ptr<ServiceContext> context) : m_context(std::move(context)) {
        const auto& s = m_context->settings;
        // An emulator is reached over plain http at the configured host. The base ends in "/o", to
        // which objectUrl adds the encoded object path and putData its "?name=" query.
        m_base = s.storageEmulatorHost.empty()
                     ? QByteArray("https://firebasestorage.googleapis.com")
                     : "http://" + QByteArray::fromStdString(s.storageEmulatorHost);
        m_base += "/v0/b/" + encodeSegment(s.options.storageBucket) + "/o";
    }

    QCoro::Task<void> putData(std::string path, QByteArray bytes, std::string contentType) override {
        auto self = shared_from_this();
        self->requireBucket();
        // The boundary must not occur inside the uploaded bytes; 64 random bits, written in hex,
        // make a clash very unlikely.
        const QByteArray boundary =
            "ostrel" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        Json meta{{"name", path}, {"contentType", contentType}};
        QByteArray body;
        // Two parts follow: JSON metadata with the object's name and content type, then the raw
        // bytes. The blank line after each header ends that part's headers, and the last boundary
        // needs its trailing "--" to close the message.
        body += "--" + boundary + "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n";
        body += QByteArray::fromStdString(meta.dump()) + "\r\n";
        body += "--" + boundary + "\r\nContent-Type: " + QByteArray::fromStdString(contentType) +
                "\r\n\r\n";
        body += bytes + "\r\n--" + boundary + "--\r\n";
        HttpRequest request;
        request.operation = "storage.put";
        request.method = "POST";
        request.url = encodedUrl(self->m_base + "?name=" + encodeSegment(path));
        request.headers.emplace_back("Content-Type", "multipart/related; boundary=" + boundary);
        request.headers.emplace_back("X-Goog-Upload-Protocol", "multipart");
        request.body = std::move(body);
        // The token must be added before the request is moved into send, and authorize must be
        // awaited, because it holds a reference to this local request.
        co_await self->authorize(request);
        auto response = co_await self->m_context->http->send(std::move(request));
        if (!response.ok())
            throw self->failure(response, path);
    }

    QCoro::Task<std::string> downloadUrl(std::string path) override {
        auto self = shared_from_this();
        self->requireBucket();
        HttpRequest request;
        request.operation = "storage.url";
        // Without "alt=media" the service answers with the object's metadata instead of its
        // contents, and the metadata carries the download tokens.
        request.url = encodedUrl(self->objectUrl(path));
        co_await self->authorize(request);
        auto response = co_await self->m_context->http->send(std::move(request));
        if (!response.ok())
            throw self->failure(response, path);
        Json meta = parseBody(response, "The object storage refused the request");
        std::string tokens = meta.value("downloadTokens", std::string());
        // The tokens come as a comma-separated list and the first is used: "abc,def" gives "abc".
        // Without a comma, find returns npos and substr keeps the whole text.
        const std::string token = tokens.substr(0, tokens.find(','));
        if (token.empty())
            throw Exception("no-download-url", "The object \"" + path + "\" has no download URL.");
        co_return (self->objectUrl(path) + "?alt=media&token=" + encodeSegment(token)).toStdString();
    }

    QCoro::Task<QByteArray> getData(std::string path, qint64 maxSize) override {
        auto self = shared_from_this();
        self->requireBucket();
        HttpRequest request;
        request.operation = "storage.get";
        request.url = encodedUrl(self->objectUrl(path) + "?alt=media");
        request.maxResponseBytes = maxSize;
        co_await self->authorize(request);
        auto response = co_await self->m_context->http->send(std::move(request));
        // This check comes before the others so that a cut-off body is not handed out as the
        // complete object. A body of exactly maxSize bytes is accepted: with a limit of 10, 10
        // bytes pass and 11 throw.
        if (response.tooLarge || (response.ok() && response.body.size() > maxSize))
            throw Exception(codes::kDownloadSizeExceeded,
                            "The object \"" + path + "\" is larger than the allowed " +
                                std::to_string(maxSize) + " bytes.");
        if (!response.ok())
            throw self->failure(response, path);
        co_return response.body;
    }

private:
    // An empty bucket would leave a gap in the URL's path, so each operation calls this before it
    // builds a request.
    void requireBucket() const {
        if (m_context->settings.options.storageBucket.empty())
            throw Exception("no-default-bucket", "No storage bucket is configured.");
    }

    // Slashes in the path are encoded too, since the object name has to stay one URL segment:
    // "a/b.png" becomes "a%2Fb.png".
    QByteArray objectUrl(const std::string& path) const { return m_base + "/" + encodeSegment(path); }

    // Storage has its own codes for some refusals: 404 becomes the object-not-found code and 403
    // "unauthorized", where the general mapping gives "permission-denied". For 401 and 403 the
    // HTTP status wins over a status name in the body, while the service's message is kept.
    Exception failure(const HttpResponse& response, const std::string& path) const {
        if (response.status == 404)
            return Exception(codes::kObjectNotFound, "No object exists at \"" + path + "\".");
        Exception e = errorFromResponse(response, "The object storage refused the request");
        if (response.status == 401)
            return Exception(codes::kUnauthenticated, e.message());
        if (response.status == 403)
            return Exception("unauthorized", e.message());
        return e;
    }

    QCoro::Task<void> authorize(HttpRequest& request) {
        auto self = shared_from_this();
        // When nobody is signed in, the request goes out without an Authorization header and the
        // service decides whether to answer it.
        if (auto token = co_await self->m_context->idToken())
            request.headers.emplace_back("Authorization",
                                         "Firebase " + QByteArray::fromStdString(*token));
    }

    std::shared_ptr<ServiceContext> m_context;
    QByteArray m_base;
};

}  // namespace

std::shared_ptr<StorageBackend> makeStorage(std::shared_ptr<ServiceContext> context) {
    return std::make_shared<StorageRest>(std::move(context));
}

}  // namespace cloud::rest
