#pragma once

// What the REST services share: settings, the HTTP client, the signed-in user's ID token, and
// the mapping of the services' error answers to our codes.

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "cloud/backend.h"
#include "cloud/rest/firestore_json.h"
#include "cloud/rest/rest_backend.h"
#include "http.h"

namespace cloud::rest {

// The current user's ID token (refreshed when it is about to expire), or nothing when signed out.
class TokenSource {
public:
    virtual ~TokenSource() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<std::string>> idToken() = 0;
};

struct ServiceContext {
    RestSettings settings;
    std::shared_ptr<HttpClient> http;
    std::weak_ptr<TokenSource> tokens;

    // The ID token when a user is signed in; a refresh failure is that request's failure.
    [[nodiscard]] QCoro::Task<std::optional<std::string>> idToken() const;
};

// The code of a google.rpc status name ("NOT_FOUND" -> "not-found").
std::string codeFromStatus(const std::string& status);
// The code for an HTTP status without a recognisable error body.
std::string codeFromHttpStatus(int status);
// The error of a failed answer: its status name and message where the body carries them.
Exception errorFromResponse(const HttpResponse& response, const std::string& what);
// The body as JSON; an unreadable body is an "internal" error naming `what`.
Json parseBody(const HttpResponse& response, const std::string& what);

std::shared_ptr<DocumentBackend> makeFirestore(std::shared_ptr<ServiceContext> context);
std::shared_ptr<FunctionsBackend> makeFunctions(std::shared_ptr<ServiceContext> context);
std::shared_ptr<StorageBackend> makeStorage(std::shared_ptr<ServiceContext> context);
// The auth backend is also the token source of the others.
std::shared_ptr<AuthBackend> makeAuth(std::shared_ptr<ServiceContext> context,
                                      std::shared_ptr<TokenSource>& tokens);

}  // namespace cloud::rest
