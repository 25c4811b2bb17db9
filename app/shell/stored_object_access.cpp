/*
 * Answers GET requests for stored objects from the cloud storage and leaves other requests to the
 * base class. A StoredObjectReply queues its fetch on the main thread; fetch compares the
 * address's token with the object's current one, reads the bytes and posts them back to complete,
 * which finishes the reply. Both sides share an Exchange, because the reply may be destroyed while
 * the fetch is still running.
 */
#include "stored_object_access.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <mutex>

#include "async/async.h"
#include "cloud/storage.h"

namespace ostrel {

// A path of /o/a%2Fb.png with token=t1 gives the object path a/b.png and the token t1. The path is
// taken fully encoded so that the one decoding happens here. An empty object name or a missing
// token gives nullopt.
std::optional<StoredObjectAddress> storedObjectAddress(const QUrl& url) {
    if (url.scheme() != QLatin1String("embedded"))
        return std::nullopt;
    const QString encoded = url.path(QUrl::FullyEncoded);
    if (!encoded.startsWith(QLatin1String("/o/")) || encoded.size() <= 3)
        return std::nullopt;
    const QString path = QUrl::fromPercentEncoding(encoded.mid(3).toUtf8());
    const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"));
    if (token.isEmpty())
        return std::nullopt;
    return StoredObjectAddress{path.toStdString(), token.toStdString()};
}

namespace {

// What the fetch on the main thread hands back to a reply living in a loader's thread; the
// reply clears `reply` when it goes first.
struct Exchange {
    // Held while the destructor clears `reply` and while handOver checks it and posts to it, so
    // the reply cannot go away between the check and the post.
    std::mutex lock;
    QObject* reply = nullptr;
};

class StoredObjectReply final : public QNetworkReply {
public:
    StoredObjectReply(const QNetworkRequest& request, StoredObjectAddress address,
                      QObject* parent)
        : QNetworkReply(parent), m_exchange(std::make_shared<Exchange>()) {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        // QIODevice refuses reads on a device that is not open.
        open(QIODevice::ReadOnly);
        m_exchange->reply = this;
        // The backend is driven from the main thread only.
        std::shared_ptr<Exchange> exchange = m_exchange;
        // The queued call captures the shared Exchange and the address but not `this`, since the
        // reply may be gone by the time it runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [exchange, address = std::move(address)] {
                async::startDetached(fetch(exchange, address));
            },
            Qt::QueuedConnection);
    }

    ~StoredObjectReply() override {
        std::lock_guard<std::mutex> guard(m_exchange->lock);
        m_exchange->reply = nullptr;
    }

    void abort() override {
        if (isFinished())
            return;
        fail(QNetworkReply::OperationCanceledError, QStringLiteral("Cancelled."));
    }
    bool isSequential() const override { return true; }
    // The base class adds the bytes QIODevice has already pulled into its own buffer, which
    // m_offset counts as read.
    qint64 bytesAvailable() const override {
        return m_data.size() - m_offset + QNetworkReply::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // With 10 bytes held, m_offset at 8 and maxSize 4, n is 2. When nothing is left, 0 means
        // that data may still come and -1, once finished, means the end.
        const qint64 n = qMin(maxSize, qint64(m_data.size()) - m_offset);
        if (n <= 0)
            return isFinished() ? -1 : 0;
        memcpy(data, m_data.constData() + m_offset, size_t(n));
        m_offset += n;
        return n;
    }

private:
    static QCoro::Task<void> fetch(std::shared_ptr<Exchange> exchange,
                                   StoredObjectAddress address) {
        QByteArray bytes;
        QString error;
        try {
            const cloud::StorageReference ref = cloud::Storage::instance().ref(address.path);
            const std::string url = co_await ref.getDownloadURL();
            // The current download address carries the object's present token. A mismatch throws
            // into the handlers below, so an outdated address fails before any bytes are read.
            const auto current = storedObjectAddress(QUrl(QString::fromStdString(url)));
            if (!current || current->token != address.token)
                throw std::runtime_error("The address's token is not the object's.");
            bytes = co_await ref.getData(StoredObjectNetworkAccess::kMaxObjectBytes);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("The object could not be read.");
        }
        handOver(*exchange, bytes, error);
    }

    static void handOver(Exchange& exchange, const QByteArray& bytes, const QString& error) {
        std::lock_guard<std::mutex> guard(exchange.lock);
        if (!exchange.reply)
            return;
        auto* reply = static_cast<StoredObjectReply*>(exchange.reply);
        // Runs complete in the reply's own thread. Qt drops the queued call if the reply is
        // destroyed before it is delivered.
        QMetaObject::invokeMethod(
            reply, [reply, bytes, error] { reply->complete(bytes, error); },
            Qt::QueuedConnection);
    }

    void complete(const QByteArray& bytes, const QString& error) {
        // An abort may have finished the reply during the fetch; the late result is then dropped,
        // so finished() is not emitted twice.
        if (isFinished())
            return;
        if (!error.isEmpty()) {
            fail(QNetworkReply::ContentNotFoundError, error);
            return;
        }
        // The data and headers are in place before the signals because connected slots may read at
        // once.
        m_data = bytes;
        setHeader(QNetworkRequest::ContentLengthHeader, qint64(bytes.size()));
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        emit metaDataChanged();
        emit downloadProgress(bytes.size(), bytes.size());
        emit readyRead();
        setFinished(true);
        emit finished();
    }

    void fail(QNetworkReply::NetworkError code, const QString& text) {
        setError(code, text);
        setFinished(true);
        emit errorOccurred(code);
        emit finished();
    }

    std::shared_ptr<Exchange> m_exchange;
    QByteArray m_data;
    qint64 m_offset = 0;
};

}  // namespace

QNetworkReply* StoredObjectNetworkAccess::createRequest(Operation op,
                                                        const QNetworkRequest& request,
                                                        QIODevice* outgoingData) {
    if (op == GetOperation) {
        // An address that does not parse falls through to the base class.
        if (auto address = storedObjectAddress(request.url()))
            return new StoredObjectReply(request, std::move(*address), this);
    }
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

QNetworkAccessManager* StoredObjectNetworkAccessFactory::create(QObject* parent) {
    return new StoredObjectNetworkAccess(parent);
}

}  // namespace ostrel
