// E-mail and password authentication over the Identity Toolkit (v1) and Secure Token APIs.
// The ID token is refreshed shortly before it expires; the refresh token and the user's record
// are kept in the session file (owner-only permissions) so that the user stays signed in
// across restarts. Tokens are never logged.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrlQuery>

#include <prefs/app_data.h>

#include <map>

#include <async/async.h>

#include "cloud/rest/auth_errors.h"
#include "services.h"

namespace cloud::rest {

namespace {

// One row of the table below: the service's code to match, then the code and text of the Exception
// built from it. The pointers refer to constant strings, so no row owns memory.
struct AuthErrorText {
    const char* serviceCode;
    const char* code;
    const char* message;
};

// Matched by whole code, so the order of rows does not matter. Several rows share
// "user-token-expired", and refresh() signs the user out on that code or "user-disabled"; changing
// the second column of such a row also changes when a session ends.
constexpr AuthErrorText kAuthErrors[] = {
    {"EMAIL_EXISTS", codes::kEmailAlreadyInUse,
     "The email address is already in use by another account."},
    {"EMAIL_NOT_FOUND", codes::kUserNotFound, "There is no account with this email address."},
    {"INVALID_PASSWORD", codes::kWrongPassword, "The password is wrong."},
    {"INVALID_LOGIN_CREDENTIALS", codes::kInvalidCredential,
     "The email address or the password is wrong."},
    {"TOO_MANY_ATTEMPTS_TRY_LATER", codes::kTooManyRequests,
     "Too many attempts for this account. Wait a few minutes and try again."},
    {"WEAK_PASSWORD", codes::kWeakPassword,
     "The password is too weak: it must have at least 6 characters."},
    {"INVALID_EMAIL", codes::kInvalidEmail, "The email address is badly formatted."},
    {"MISSING_EMAIL", codes::kInvalidEmail, "Enter an email address."},
    {"MISSING_PASSWORD", codes::kInvalidCredential,
     "The password is empty: enter the account's password."},
    {"USER_DISABLED", "user-disabled", "This account has been disabled."},
    {"OPERATION_NOT_ALLOWED", "operation-not-allowed",
     "Sign-in with email and password is not enabled for this project."},
    {"TOKEN_EXPIRED", "user-token-expired", "The sign-in has expired: sign in again."},
    {"INVALID_REFRESH_TOKEN", "user-token-expired", "The sign-in has expired: sign in again."},
    {"INVALID_ID_TOKEN", "user-token-expired", "The sign-in has expired: sign in again."},
    {"USER_NOT_FOUND", "user-token-expired", "The account no longer exists: sign in again."},
    {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login", "Sign in again to continue."},
    {"QUOTA_EXCEEDED", "quota-exceeded", "The project's quota is used up; try again later."},
    {"API_KEY_INVALID", "invalid-api-key", "The application's API key is not valid."},
};

int64_t nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Takes a number or a decimal text, because the responses may carry integers as strings: "3600"
// gives 3600. Text that does not parse, and other JSON types, give 0.
int64_t toInt64(const Json& v) {
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_string())
        return QByteArray::fromStdString(v.get<std::string>()).toLongLong();
    return 0;
}

// An absent key or a non-string value gives an empty string, which callers treat as "not there".
// contains() has to come first: operator[] on a const object requires the key to exist.
std::string text(const Json& obj, const char* key) {
    return obj.contains(key) && obj[key].is_string() ? obj[key].get<std::string>() : std::string();
}

}  // namespace

Exception authError(const std::string& serviceMessage) {
    // "WEAK_PASSWORD : Password should be ..." is cut to "WEAK_PASSWORD". Without a separator,
    // find() gives npos and substr() keeps the whole message.
    const auto split = serviceMessage.find(" : ");
    const std::string code = serviceMessage.substr(0, split);
    for (const auto& e : kAuthErrors)
        if (code == e.serviceCode)
            return Exception(e.code, e.message);
    // This message is a sentence and not a code, so it is compared by its beginning; whatever
    // follows the prefix is ignored.
    if (code.rfind("API key not valid", 0) == 0)
        return Exception("invalid-api-key", "The application's API key is not valid.");
    return Exception("internal-error", "The authentication service refused the request: " + serviceMessage);
}

namespace {

// Keeps one listener registered for as long as the handle lives. It shares ownership of the map,
// so destroying the handle after the RestAuth still erases from a live map.
class AuthWatch : public WatchHandle {
public:
    using Callbacks = std::map<uint64_t, std::function<void(std::optional<UserRecord>)>>;
    AuthWatch(std::shared_ptr<Callbacks> callbacks, uint64_t id)
        : m_callbacks(std::move(callbacks)), m_id(id) {}
    ~AuthWatch() override { m_callbacks->erase(m_id); }

private:
    std::shared_ptr<Callbacks> m_callbacks;
    uint64_t m_id;
};

// Holds the one signed-in session and serves it both as user state and as a source of ID tokens.
// Methods call shared_from_this(), so an instance must be owned by a shared_ptr. Since the session
// can change during any co_await, code that resumes checks m_session again before touching it.
class RestAuth : public AuthBackend,
                 public TokenSource,
                 public std::enable_shared_from_this<RestAuth> {
public:
    explicit RestAuth(std::shared_ptr<ServiceContext> context) : m_context(std::move(context)) {
        const auto& s = m_context->settings;
        const std::string& host = s.authEmulatorHost;
        if (host.empty()) {
            m_identity = "https://identitytoolkit.googleapis.com/v1/";
            m_token = "https://securetoken.googleapis.com/v1/token";
        } else {
            const QByteArray base = "http://" + QByteArray::fromStdString(host) + "/";
            m_identity = base + "identitytoolkit.googleapis.com/v1/";
            m_token = base + "securetoken.googleapis.com/v1/token";
        }
        // An emulator without a configured key gets a placeholder, so the "key" parameter is not
        // empty. A configured key is used in both cases.
        m_apiKey = s.options.apiKey.empty() && !host.empty() ? "emulator" : s.options.apiKey;
        // Restores the user without a request or a notification; no listener can be registered
        // yet.
        loadSession();
    }

    std::optional<UserRecord> currentUser() const override {
        if (!m_session)
            return std::nullopt;
        return m_session->user;
    }

    QCoro::Task<UserRecord> signInWithEmailAndPassword(std::string email,
                                                       std::string password) override {
        // Held in the coroutine frame, this keeps the object alive while the request is pending,
        // even if the caller drops its own pointer.
        auto self = shared_from_this();
        // Throws on failure before setSession() is reached, so a failed sign-in leaves an earlier
        // session as it was.
        auto session = co_await self->passwordSession("accounts:signInWithPassword", email, password,
                                                      "auth.signIn");
        self->setSession(session);
        co_return session.user;
    }

    QCoro::Task<UserRecord> createUserWithEmailAndPassword(std::string email,
                                                           std::string password) override {
        auto self = shared_from_this();
        auto session =
            co_await self->passwordSession("accounts:signUp", email, password, "auth.createUser");
        self->setSession(session);
        co_return session.user;
    }

    QCoro::Task<void> sendPasswordResetEmail(std::string email) override {
        auto self = shared_from_this();
        Json body{{"requestType", "PASSWORD_RESET"}, {"email", email}};
        co_await self->identity("accounts:sendOobCode", "auth.sendPasswordReset", std::move(body));
    }

    QCoro::Task<void> reauthenticate(std::string email, std::string password) override {
        auto self = shared_from_this();
        if (!self->m_session)
            throw Exception(codes::kNoCurrentUser, "No user is signed in: sign in first.");
        // Copied before the wait, because m_session may be gone or belong to someone else when the
        // response arrives.
        const std::string uid = self->m_session->user.uid;
        auto session = co_await self->passwordSession("accounts:signInWithPassword", email, password,
                                                      "auth.reauthenticate");
        if (!self->m_session)
            throw Exception(codes::kNoCurrentUser, "No user is signed in: sign in first.");
        // Both sides are compared with the user at the start. If A reauthenticates correctly but B
        // has signed in meanwhile, the second test fails the call and B's session is not
        // overwritten with A's.
        if (session.user.uid != uid || self->m_session->user.uid != uid)
            throw Exception(codes::kUserMismatch,
                            "The email address does not belong to the signed-in user: enter that "
                            "user's own email address.");
        // The same user with fresh tokens: no state change.
        self->m_session = session;
        // The refresh token is new, and the file is all a restart has to go by.
        self->saveSession();
    }

    QCoro::Task<void> signOut() override {
        auto self = shared_from_this();
        // Purely local: no request is sent. The session file is removed and listeners get an empty
        // state, unless nobody was signed in.
        self->setSession(std::nullopt);
        co_return;
    }

    std::unique_ptr<WatchHandle> watchAuthState(
        std::function<void(std::optional<UserRecord>)> onChange) override {
        // Ids are not reused, so a delivery still queued for a removed listener cannot reach a
        // later one.
        const uint64_t id = m_nextWatch++;
        // Registered before deliver(), whose posted task looks the listener up by id. The current
        // state arrives that way too, so dropping the returned handle before the task runs cancels
        // even this first call.
        m_callbacks->emplace(id, std::move(onChange));
        deliver(id, currentUser());
        return std::make_unique<AuthWatch>(m_callbacks, id);
    }

    QCoro::Task<std::optional<std::string>> idToken() override {
        auto self = shared_from_this();
        if (!self->m_session)
            co_return std::nullopt;
        // Refreshed a little before it expires, so that it is still valid on arrival.
        // Copied into locals first: g++ 12 moves from a member named in a co_return.
        if (!self->m_session->idToken.empty() && self->m_session->expiresAtMs - kRefreshMarginMs > nowMs()) {
            std::string token = self->m_session->idToken;
            co_return token;
        }
        // Also the path after a restart, when the session has a refresh token but an empty ID
        // token. A failed refresh throws out of here instead of returning nothing.
        co_await self->refresh();
        // The user may have signed out during the refresh.
        if (!self->m_session)
            co_return std::nullopt;
        std::string token = self->m_session->idToken;
        co_return token;
    }

private:
    // Five minutes, 300000 ms. A token valid for 3600 s is reused for its first 55 minutes; with
    // exactly five minutes left it is already refreshed.
    static constexpr int64_t kRefreshMarginMs = 5 * 60 * 1000;

    struct Session {
        UserRecord user;
        std::string idToken;
        std::string refreshToken;
        // Milliseconds since the epoch by this machine's clock; 0 counts as expired.
        int64_t expiresAtMs = 0;
    };

    // Posts one JSON request to an Identity Toolkit method and returns the parsed answer, or
    // throws what answer() makes of a refusal. The two char pointers are used after the coroutine
    // has started, so pass string literals.
    QCoro::Task<Json> identity(const char* method, const char* operation, Json body) {
        auto self = shared_from_this();
        HttpRequest request;
        request.operation = operation;
        request.method = "POST";
        request.url = encodedUrl(m_identity + QByteArray(method) + "?key=" +
                                 QUrl::toPercentEncoding(QString::fromStdString(m_apiKey)));
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(body.dump());
        auto response = co_await self->m_context->http->send(std::move(request));
        co_return self->answer(response);
    }

    // Turns a response into JSON or an exception. A body such as
    // {"error":{"message":"EMAIL_EXISTS"}} goes through authError(); any other refusal falls back
    // to errorFromResponse().
    Json answer(const HttpResponse& response) const {
        const std::string what = "The authentication service refused the request";
        if (response.ok())
            return parseBody(response, what);
        // The final false turns off parse exceptions: a body that is not JSON gives a discarded
        // value, fails is_object() and reaches the fallback.
        Json body = Json::parse(response.body.constData(),
                                response.body.constData() + response.body.size(), nullptr, false);
        if (body.is_object() && body.contains("error") && body["error"].is_object()) {
            const auto& e = body["error"];
            if (e.contains("message") && e["message"].is_string())
                throw authError(e["message"].get<std::string>());
        }
        throw errorFromResponse(response, what);
    }

    // Two requests: the first trades the password for tokens, the second uses the new ID token to
    // fetch the user's record. m_session is not touched, which lets reauthenticate() compare users
    // before it accepts the result.
    QCoro::Task<Session> passwordSession(const char* method, std::string email,
                                         std::string password, const char* operation) {
        auto self = shared_from_this();
        Json body{{"email", email}, {"password", password}, {"returnSecureToken", true}};
        Json tokens = co_await self->identity(method, operation, std::move(body));
        Session session;
        session.idToken = text(tokens, "idToken");
        session.refreshToken = text(tokens, "refreshToken");
        // Turns a lifetime into a point in time: "3600" becomes now + 3600000 ms. A lifetime that
        // cannot be read counts as 0, so the next idToken() call refreshes.
        session.expiresAtMs = nowMs() + toInt64(tokens.value("expiresIn", Json("3600"))) * 1000;
        session.user.uid = text(tokens, "localId");
        Json lookupBody{{"idToken", session.idToken}};
        Json lookup = co_await self->identity("accounts:lookup", "auth.lookup", std::move(lookupBody));
        if (!lookup.contains("users") || !lookup["users"].is_array() || lookup["users"].empty())
            throw Exception("user-token-expired", "The account no longer exists: sign in again.");
        const Json& u = lookup["users"][0];
        session.user.uid = text(u, "localId");
        // An empty text leaves the optional unset, so "no email" has one form.
        if (auto e = text(u, "email"); !e.empty())
            session.user.email = e;
        if (auto d = text(u, "displayName"); !d.empty())
            session.user.displayName = d;
        session.user.emailVerified = u.value("emailVerified", false);
        // The default is a Json and not a number, so value() returns the field as it came and
        // toInt64() can take either a number or a text.
        session.user.creationTimeMs = toInt64(u.value("createdAt", Json("0")));
        session.user.lastSignInTimeMs = toInt64(u.value("lastLoginAt", Json("0")));
        co_return session;
    }

    // Trades the refresh token for a new ID token and updates m_session in place. The user stays
    // the same, so listeners are not told unless the session ends.
    QCoro::Task<void> refresh() {
        auto self = shared_from_this();
        if (!self->m_session)
            co_return;
        const std::string uid = self->m_session->user.uid;
        HttpRequest request;
        request.operation = "auth.refresh";
        request.method = "POST";
        request.url = encodedUrl(m_token + "?key=" + QUrl::toPercentEncoding(QString::fromStdString(m_apiKey)));
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        // The body is form-encoded, so the token is escaped: a raw "&" would end the field and a
        // raw "+" would be read as a space.
        request.body = "grant_type=refresh_token&refresh_token=" +
                       QUrl::toPercentEncoding(QString::fromStdString(self->m_session->refreshToken));
        // Outside the try block, so an exception thrown by the send itself leaves the session in
        // place for a later attempt.
        auto response = co_await self->m_context->http->send(std::move(request));
        Json body;
        try {
            body = self->answer(response);
        } catch (const Exception& e) {
            // A refresh token that the service no longer accepts ends the session.
            if (e.code() == "user-token-expired" || e.code() == "user-disabled") {
                // Ends only the session this refresh was started for, not one that another user
                // opened during the wait.
                if (self->m_session && self->m_session->user.uid == uid)
                    self->setSession(std::nullopt);
            }
            throw;
        }
        // The answer belongs to the earlier user; storing it would put one user's tokens into
        // another's session.
        if (!self->m_session || self->m_session->user.uid != uid)
            co_return;
        // This endpoint names its fields "id_token" and "expires_in", unlike the "idToken" and
        // "expiresIn" of the sign-in answer.
        self->m_session->idToken = text(body, "id_token");
        // Without a new refresh token in the answer, the current one stays in use.
        if (auto r = text(body, "refresh_token"); !r.empty())
            self->m_session->refreshToken = r;
        self->m_session->expiresAtMs = nowMs() + toInt64(body.value("expires_in", Json("3600"))) * 1000;
        self->saveSession();
    }

    // Replaces the session, saves it and tells listeners only when the user changes: none to A, A
    // to B and A to none count, while A to A with new tokens does not.
    void setSession(std::optional<Session> session) {
        // Worked out before the move below overwrites the old session. m_session is dereferenced
        // only when both sides hold a value, as the first test has already settled the other
        // cases.
        const bool changed = m_session.has_value() != session.has_value() ||
                             (session && m_session->user.uid != session->user.uid);
        m_session = std::move(session);
        saveSession();
        if (!changed)
            return;
        for (const auto& [id, callback] : *m_callbacks)
            deliver(id, currentUser());
    }

    // Posts one call to one listener. The state is captured now, so the listener gets the state as
    // of this change even if another follows before the task runs.
    void deliver(uint64_t id, std::optional<UserRecord> state) {
        // A weak pointer, so a queued task does not keep the listeners alive once the RestAuth and
        // its handles are gone.
        async::post([callbacks = std::weak_ptr<AuthWatch::Callbacks>(m_callbacks), id,
                     state = std::move(state)] {
            auto live = callbacks.lock();
            if (!live)
                return;
            auto it = live->find(id);
            if (it == live->end())
                return;
            auto callback = it->second;  // it may remove its own registration
            try {
                callback(state);
            } catch (const std::exception& e) {
                qWarning().noquote() << "An auth state listener failed:" << e.what();
            }
        });
    }

    // --- the session file ------------------------------------------------------------------

    void loadSession() {
        const QString path = m_context->settings.sessionFile;
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        Json j = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        // Both are required: the refresh token to obtain ID tokens, the uid to tell whether the
        // user changed. The warning names the path, not the content.
        if (!j.is_object() || text(j, "refreshToken").empty() || text(j, "uid").empty()) {
            qWarning().noquote() << "The saved sign-in in" << path << "is unreadable; signed out.";
            return;
        }
        Session s;
        s.user.uid = text(j, "uid");
        if (j.contains("email") && j["email"].is_string())
            s.user.email = j["email"].get<std::string>();
        if (j.contains("displayName") && j["displayName"].is_string())
            s.user.displayName = j["displayName"].get<std::string>();
        s.user.emailVerified = j.value("emailVerified", false);
        s.user.creationTimeMs = j.value("creationTimeMs", int64_t{0});
        s.user.lastSignInTimeMs = j.value("lastSignInTimeMs", int64_t{0});
        s.refreshToken = text(j, "refreshToken");
        m_session = std::move(s);  // the ID token is fetched on first use
    }

    // Mirrors m_session to disk. The ID token and its expiry are left out, so a restored session
    // starts with a refresh. Failures are only logged, and the session goes on in memory.
    void saveSession() {
        const QString path = m_context->settings.sessionFile;
        if (path.isEmpty())
            return;
        if (!m_session) {
            // A file left behind would sign the user in again at the next start.
            QFile::remove(path);
            return;
        }
        Json j = Json::object();
        const auto& u = m_session->user;
        j["uid"] = u.uid;
        if (u.email)
            j["email"] = *u.email;
        if (u.displayName)
            j["displayName"] = *u.displayName;
        j["emailVerified"] = u.emailVerified;
        j["creationTimeMs"] = u.creationTimeMs;
        j["lastSignInTimeMs"] = u.lastSignInTimeMs;
        j["refreshToken"] = m_session->refreshToken;
        // The folder must exist before open(), as QSaveFile creates its temporary file there.
        prefs::makeOwnerOnlyPath(QFileInfo(path).absolutePath());
        // QSaveFile replaces the target only in commit(), so a failed write leaves the previous
        // session file intact.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            qWarning().noquote() << "The sign-in cannot be saved to" << path;
            return;
        }
        // The refresh token is as good as the password: owner-only before it is written.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QByteArray::fromStdString(j.dump()));
        // Also reports an earlier failed write(), whose result is therefore not checked above.
        if (!file.commit()) {
            qWarning().noquote() << "The sign-in cannot be saved to" << path;
            return;
        }
    }

    std::shared_ptr<ServiceContext> m_context;
    // Ends in a slash because identity() appends the method name; m_token is a complete endpoint.
    QByteArray m_identity;
    QByteArray m_token;
    std::string m_apiKey;
    // Empty means signed out.
    std::optional<Session> m_session;
    std::shared_ptr<AuthWatch::Callbacks> m_callbacks = std::make_shared<AuthWatch::Callbacks>();
    uint64_t m_nextWatch = 1;
};

}  // namespace

// One object fills both roles, so the tokens handed to other services follow the user who signs in
// or out here. make_shared provides the ownership shared_from_this() relies on.
std::shared_ptr<AuthBackend> makeAuth(std::shared_ptr<ServiceContext> context,
                                      std::shared_ptr<TokenSource>& tokens) {
    auto auth = std::make_shared<RestAuth>(std::move(context));
    tokens = auth;
    return auth;
}

}  // namespace cloud::rest
