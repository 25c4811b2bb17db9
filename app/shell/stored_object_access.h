#pragma once

// Stored objects for QML's images. The embedded backend gives its objects download addresses
// of its own scheme ("embedded://bucket/o/<path>?alt=media&token=..."), which no network
// stack loads; this factory's network access managers answer that scheme from the storage of
// the default app (the token must be the object's), and pass every other address on. Set on
// the QML engine before the first page loads.

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>

#include <optional>
#include <string>

namespace ostrel {

// The path and token an embedded object address names; none for any other address.
struct StoredObjectAddress {
    std::string path;
    std::string token;
};
std::optional<StoredObjectAddress> storedObjectAddress(const QUrl& url);

class StoredObjectNetworkAccess final : public QNetworkAccessManager {
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // The largest object served (a logo is far smaller).
    static constexpr qint64 kMaxObjectBytes = 16 * 1024 * 1024;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;
};

class StoredObjectNetworkAccessFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;
};

}  // namespace ostrel
