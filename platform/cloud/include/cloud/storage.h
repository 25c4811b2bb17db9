#pragma once

#include <QByteArray>

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "cloud/backend.h"

namespace cloud {

class StorageReference {
public:
    StorageReference(std::shared_ptr<StorageBackend> backend, std::string path)
        : m_backend(std::move(backend)), m_path(std::move(path)) {}
    const std::string& fullPath() const { return m_path; }
    std::string name() const;
    StorageReference child(const std::string& path) const;

    [[nodiscard]] QCoro::Task<void> putData(QByteArray bytes, std::string contentType) const;
    // A URL that already carries a query string (callers store and show it).
    [[nodiscard]] QCoro::Task<std::string> getDownloadURL() const;
    // Fails with "object-not-found" when missing, "download-size-exceeded" when larger than
    // maxSize.
    [[nodiscard]] QCoro::Task<QByteArray> getData(qint64 maxSize) const;

private:
    std::shared_ptr<StorageBackend> m_backend;
    std::string m_path;
};

class Storage {
public:
    explicit Storage(std::shared_ptr<StorageBackend> backend) : m_backend(std::move(backend)) {}
    static Storage& instance();
    StorageReference ref(const std::string& path = {}) const {
        return StorageReference(m_backend, normalise(path));
    }

private:
    static std::string normalise(const std::string& path);
    std::shared_ptr<StorageBackend> m_backend;
};

}  // namespace cloud
