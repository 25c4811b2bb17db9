#pragma once

// The local emulators the REST backend is tested against. scripts/test.sh starts them and
// exports their hosts as OSTREL_TEST_*_EMULATOR_HOST; where one is not running, its tests skip
// and say why. Administrative calls (clearing data, reading the clock) go through their own
// blocking requests, so that the backend's request counts show only the client's own traffic.

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string>

namespace emulators {

inline constexpr const char* kProject = "demo-test";

// The host:port of an emulator, or nothing when it is not running for this test run.
inline std::optional<std::string> host(const char* service) {
    const QByteArray name = QByteArray("OSTREL_TEST_") + service + "_EMULATOR_HOST";
    const QString value = qEnvironmentVariable(name.constData()).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value.toStdString();
}

inline std::string notRunning(const char* service) {
    return std::string("the ") + service +
           " emulator is not running (OSTREL_TEST_" + service +
           "_EMULATOR_HOST is unset): scripts/test.sh starts it where the emulator files are "
           "installed";
}

struct RawResponse {
    int status = 0;
    QByteArray body;
};

// One blocking request with a deadline; throws std::runtime_error on a transport failure.
inline RawResponse request(const QByteArray& method, const QString& url, const QByteArray& body = {},
                           const QByteArray& contentType = "application/json") {
    static QNetworkAccessManager* nam = new QNetworkAccessManager();
    QNetworkRequest req{QUrl(url)};
    if (!body.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    req.setRawHeader("Authorization", "Bearer owner");
    QNetworkReply* reply = nam->sendCustomRequest(req, method, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(15000);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        throw std::runtime_error("no answer from " + url.toStdString());
    }
    RawResponse out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    const auto error = reply->error();
    const QString why = reply->errorString();
    reply->deleteLater();
    if (out.status == 0)
        throw std::runtime_error("cannot reach " + url.toStdString() + ": " + why.toStdString());
    (void)error;
    return out;
}

// A project of its own for every caller: the Firestore emulator keeps projects apart, so tests
// that run at the same time never see each other's documents.
inline std::string freshProject() {
    static int n = 0;
    return "demo-t" + std::to_string(QCoreApplication::applicationPid()) + "x" + std::to_string(++n);
}

inline QString firestoreRoot(const std::string& host, const std::string& project) {
    return QStringLiteral("http://%1/v1/projects/%2/databases/(default)/documents")
        .arg(QString::fromStdString(host), QString::fromStdString(project));
}

// Removes every document of `project`.
inline void clearFirestore(const std::string& host, const std::string& project) {
    auto r = request("DELETE", QStringLiteral("http://%1/emulator/v1/projects/%2/databases/(default)/documents")
                                   .arg(QString::fromStdString(host), QString::fromStdString(project)));
    if (r.status != 200)
        throw std::runtime_error("the Firestore emulator did not clear its data: " + r.body.toStdString());
}

// Removes every account of the test project.
inline void clearAuth(const std::string& host) {
    auto r = request("DELETE", QStringLiteral("http://%1/emulator/v1/projects/%2/accounts")
                                   .arg(QString::fromStdString(host), kProject));
    if (r.status != 200)
        throw std::runtime_error("the auth emulator did not clear its accounts: " + r.body.toStdString());
}

}  // namespace emulators
