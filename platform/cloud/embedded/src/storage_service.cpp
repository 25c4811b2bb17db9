// Objects (bytes with a content type) by path below the bucket root, with download URLs.

#include <QUrl>

#include "access_guard.h"
#include "core.h"
#include "statement_scope.h"

namespace cloud::embedded {

// IF NOT EXISTS makes this repeatable: a table that is already there keeps its rows and its
// columns, so a column added here does not reach an existing database. The primary key on path is
// what the upsert in putData conflicts on.
void createObjectSchema(Database& db) {
    db.exec(R"sql(
CREATE TABLE IF NOT EXISTS objects(
  path TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  data BLOB NOT NULL,
  token TEXT NOT NULL,
  size INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL);
)sql");
}

namespace {

constexpr const char* kDefaultContentType = "application/octet-stream";

Exception notFound(const std::string& path) {
    return Exception(codes::kObjectNotFound, "No object exists at \"" + path + "\".");
}

// Slashes are encoded too, so a whole path becomes one URL segment: "a/b c.png" gives
// "a%2Fb%20c.png".
std::string percentEncoded(const std::string& text) {
    return QUrl::toPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

class StorageService final : public StorageBackend,
                             public std::enable_shared_from_this<StorageService> {
public:
    explicit StorageService(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    QCoro::Task<void> putData(std::string path, QByteArray bytes,
                              std::string contentType) override {
        // Held in the coroutine frame, this keeps the service alive across the co_await even if
        // the caller drops its last pointer meanwhile.
        auto self = shared_from_this();
        co_await m_core->hooks().enter("storage.put", std::vector<std::string>(1, path));
        // Filled in before the guard runs, so the check and the stored row see the same type.
        if (contentType.empty())
            contentType = kDefaultContentType;
        if (auto* guard = accessGuard(*m_core))
            guard->checkObjectWrite(path, contentType, bytes.size());
        // A replaced object keeps its token, so URLs already stored in documents keep working.
        StatementScope st(m_core->db().prepare(
            "INSERT INTO objects(path, content_type, data, token, size, updated_ms) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
            "ON CONFLICT(path) DO UPDATE SET content_type = excluded.content_type, data = "
            "excluded.data, "
            "size = excluded.size, updated_ms = excluded.updated_ms"));
        // A token is generated on every put but stored only for a new path, because the update
        // list leaves the token column out. The time is cut to whole milliseconds: 1500999
        // microseconds become 1500.
        st->bind(1, std::string_view(path))
            .bind(2, std::string_view(contentType))
            .bindBlob(3, bytes.constData(), static_cast<size_t>(bytes.size()))
            .bind(4, std::string_view(m_core->randomId() + m_core->randomId()))
            .bind(5, static_cast<int64_t>(bytes.size()))
            .bind(6, m_core->nowMicros() / 1000);
        st->run();
    }

    QCoro::Task<std::string> downloadUrl(std::string path) override {
        auto self = shared_from_this();
        co_await m_core->hooks().enter("storage.url", std::vector<std::string>(1, path));
        if (auto* guard = accessGuard(*m_core))
            guard->checkObjectRead(path);
        std::string token;
        {
            // The inner block resets the statement before the URL is built, and also when notFound
            // is thrown for a path without a row.
            StatementScope st(m_core->db().prepare("SELECT token FROM objects WHERE path = ?1"));
            st->bind(1, std::string_view(path));
            if (!st->step())
                throw notFound(path);
            token = st->columnText(0);
        }
        co_return "embedded://" + percentEncoded(m_core->options().storageBucket) + "/o/" +
            percentEncoded(path) + "?alt=media&token=" + token;
    }

    QCoro::Task<QByteArray> getData(std::string path, qint64 maxSize) override {
        auto self = shared_from_this();
        co_await m_core->hooks().enter("storage.get", std::vector<std::string>(1, path));
        if (auto* guard = accessGuard(*m_core))
            guard->checkObjectRead(path);
        // The bytes are read only when they fit.
        int64_t size = 0;
        QByteArray bytes;
        {
            // The size comes back even when the data does not, so the error below can name it.
            // With size 10 and maxSize 4 the row is (10, NULL) and the call throws; size 4 still
            // fits.
            StatementScope st(m_core->db().prepare(
                "SELECT size, CASE WHEN size <= ?2 THEN data END FROM objects WHERE path = ?1"));
            st->bind(1, std::string_view(path)).bind(2, static_cast<int64_t>(maxSize));
            if (!st->step())
                throw notFound(path);
            size = st->columnInt(0);
            if (size <= maxSize) {
                auto blob = st->columnBlob(1);
                // This constructor copies the bytes, so the result does not depend on the
                // statement, which is reset at the end of the block.
                bytes = QByteArray(blob.data(), static_cast<qsizetype>(blob.size()));
            }
        }
        if (size > maxSize)
            throw Exception(codes::kDownloadSizeExceeded,
                            "The object \"" + path + "\" is " + std::to_string(size) +
                                " bytes, more than the allowed maximum of " +
                                std::to_string(maxSize) + " bytes.");
        co_return bytes;
    }

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace

// Shared ownership is required here, since each operation starts with shared_from_this().
std::shared_ptr<StorageBackend> makeStorageBackend(std::shared_ptr<Core> core) {
    return std::make_shared<StorageService>(std::move(core));
}

}  // namespace cloud::embedded
