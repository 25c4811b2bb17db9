#pragma once

// What the three gates share: the default app's handles, the text of an error as the screens
// show it, and the framed diagnostic blocks of the debug console.

#include <QDateTime>
#include <QString>

#include <exception>
#include <initializer_list>
#include <optional>
#include <string>

#include <cloud/auth.h>
#include <cloud/firestore.h>

#include "services/diagnostics.h"
#include "services/service_error.h"

namespace ostrel::gates {

// The database and authentication handles a gate works with. Without a default app (a view
// loaded outside the program) both are empty and the gates treat the account as signed out.
struct Backend {
    std::optional<cloud::Firestore> db;
    std::optional<cloud::Auth> auth;

    static Backend defaultApp();
    bool valid() const { return db && auth; }
    std::optional<cloud::User> currentUser() const;
};

// A failure of a gate's own rules; its text is "Exception: " + message like every own error.
class GateFailure : public ServiceError {
public:
    using ServiceError::ServiceError;
};

using ostrel::errorText;
using ostrel::withoutExceptionPrefix;

// Diagnostic output: plain lines, blocks framed by lines of `width` "=" characters.
using ostrel::log;
using ostrel::logBlock;

// Day/month/year with two-digit day and month (05/03/2026).
QString dayMonthYear(const QDateTime& local);

}  // namespace ostrel::gates
