/*
 * Hands the gates their backend handles and their diagnostic output; without an app both handles
 * stay empty, and currentUser() then reports nobody signed in.
 */
#include "gate_support.h"

#include <QDateTime>
#include <QDebug>

#include <cloud/app.h>

namespace ostrel::gates {

Backend Backend::defaultApp() {
    Backend backend;
    if (cloud::App* app = cloud::App::defaultApp()) {
        backend.db = app->firestore();
        backend.auth = app->auth();
    } else {
        qWarning("The gates found no backend app; the account counts as signed out.");
    }
    return backend;
}

std::optional<cloud::User> Backend::currentUser() const {
    if (!auth)
        return std::nullopt;
    return auth->currentUser();
}

void log(const std::string& line) {
    // noquote() keeps qDebug from wrapping the text in quotation marks and escaping it.
    qDebug().noquote() << QString::fromStdString(line);
}

void logBlock(std::initializer_list<std::string> lines, int width) {
    const std::string frame(static_cast<size_t>(width), '=');
    log(frame);
    for (const auto& line : lines)
        log(line);
    log(frame);
}

QString dayMonthYear(const QDateTime& local) {
    // MM is the month; lower-case mm would print minutes.
    return local.toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace ostrel::gates
