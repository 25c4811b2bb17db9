#pragma once

// What the sign-in and onboarding screens share: the backend handles and services they work
// with (the default app's, or a test's), their own failures, the text of an error as they show
// it, and the framed diagnostic blocks of the debug console.

#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <cloud/auth.h>
#include <cloud/firestore.h>
#include <cloud/storage.h>

#include "services/diagnostics.h"
#include "services/service_error.h"

namespace picker {
class ImagePicker;
}

namespace ostrel::shell {

// Copied into every operation, so that the operation keeps working after its screen closed.
struct Services {
    std::optional<cloud::Firestore> db;
    std::optional<cloud::Auth> auth;
    std::optional<cloud::Storage> storage;
    // Null when the host offers no image picker.
    std::shared_ptr<picker::ImagePicker> picker;
    // Shows a transient message at the bottom of the window.
    std::function<void(const QString&)> showMessage;

    // The default app's handles, the host's picker ("file_selection") and the app-wide message
    // queue. Without a default app (a view loaded outside the program) the handles are empty
    // and every operation fails with "no-app".
    static Services defaultApp();
    // From now on defaultApp() offers this picker instead of the host's (null: the host's
    // again). For previews and tests of the views, which create their screens themselves.
    static void setDefaultPickerForTesting(std::shared_ptr<picker::ImagePicker> picker);

    // The handles, or cloud::Exception("no-app").
    const cloud::Firestore& database() const;
    const cloud::Auth& authentication() const;
    const cloud::Storage& objects() const;
};

// A failure of a screen's own rules; its text is "Exception: " + message.
class OwnFailure : public ServiceError {
public:
    using ServiceError::ServiceError;
};

// The error texts of every screen (services/service_error.h).
using ostrel::errorText;
using ostrel::withoutExceptionPrefix;

// Diagnostic output: plain lines, blocks framed by lines of `width` "=" characters.
using ostrel::log;
using ostrel::logBlock;

}  // namespace ostrel::shell
