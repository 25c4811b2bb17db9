/*
 * Collects the default app's database and authentication handles into one value for the gates and
 * formats their dates; a missing app is logged and leaves both handles empty instead of throwing.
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


QString dayMonthYear(const QDateTime& local) {
    return local.toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace ostrel::gates
