// Thin front ends of authentication, storage and callable functions over their backends.
#include <async/async.h>

#include "cloud/app.h"

namespace cloud {

namespace {
// Returns the default app by reference, so the instance() functions below fail with kNoApp when
// none exists instead of following a null pointer.
App& requireDefaultApp() {
    App* app = App::defaultApp();
    if (!app)
        throw Exception(codes::kNoApp, "No backend app has been initialised.");
    return *app;
}
}  // namespace

Auth& Auth::instance() {
    return requireDefaultApp().auth();
}

std::optional<User> Auth::currentUser() const {
    auto r = m_backend->currentUser();
    if (!r)
        return std::nullopt;
    return User(*r);
}

QCoro::Task<User> Auth::signInWithEmailAndPassword(std::string email, std::string password) {
    // The handle is copied into the coroutine frame, so nothing after a suspension reads through
    // `this`. The other coroutines here do the same.
    auto backend = m_backend;
    co_return User(
        co_await backend->signInWithEmailAndPassword(std::move(email), std::move(password)));
}

QCoro::Task<User> Auth::createUserWithEmailAndPassword(std::string email, std::string password) {
    auto backend = m_backend;
    co_return User(
        co_await backend->createUserWithEmailAndPassword(std::move(email), std::move(password)));
}

QCoro::Task<void> Auth::sendPasswordResetEmail(std::string email) {
    auto backend = m_backend;
    co_await backend->sendPasswordResetEmail(std::move(email));
}

QCoro::Task<void> Auth::reauthenticateWithCredential(std::string email, std::string password) {
    auto backend = m_backend;
    co_await backend->reauthenticate(std::move(email), std::move(password));
}

QCoro::Task<void> Auth::signOut() {
    auto backend = m_backend;
    co_await backend->signOut();
}

AuthStateRegistration Auth::authStateChanges(std::function<void(std::optional<User>)> onChange) {
    // The listener is copied into the lambda, so the caller's own function object may go out of
    // scope. A signed-out state arrives as an empty optional.
    return AuthStateRegistration(m_backend->watchAuthState([onChange](std::optional<UserRecord> r) {
        if (r) {
            onChange(User(std::move(*r)));
        } else {
            onChange(std::nullopt);
        }
    }));
}

Storage& Storage::instance() {
    return requireDefaultApp().storage();
}

// Drops empty segments, so leading, trailing and repeated slashes vanish: "/a//b/" gives "a/b" and
// "/" gives "". A slash is written before a segment only when the output already holds one.
std::string Storage::normalise(const std::string& path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        if (j > i) {
            if (!out.empty())
                out += '/';
            out += path.substr(i, j - i);
        }
        i = j + 1;
    }
    return out;
}

// Without a slash the whole path is the name; an empty path has an empty name.
std::string StorageReference::name() const {
    auto slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

// Builds a new reference without asking the backend. From "a", child("/b/") joins to "a//b/" and
// ends as "a/b"; child("") gives "a" again. The segments "." and ".." are kept here and refused by
// requireObjectPath() when a request is made.
StorageReference StorageReference::child(const std::string& path) const {
    std::string joined = m_path.empty() ? path : m_path + "/" + path;
    // Collapse repeated and trailing slashes as the storage client does.
    std::string out;
    for (size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] == '/' && (out.empty() || out.back() == '/'))
            continue;
        out += joined[i];
    }
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return StorageReference(m_backend, out);
}

namespace {
// Compares whole segments, so "a/../b" is refused while "a..b" passes.
void requireObjectPath(const std::string& path) {
    if (path.empty())
        throw Exception(codes::kInvalidArgument,
                        "A storage object needs a path below the bucket root.");
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        auto seg = path.substr(i, j - i);
        if (seg == "." || seg == "..")
            throw Exception(codes::kInvalidArgument,
                            "The storage path \"" + path + "\" contains \"" + seg + "\".");
        // After the last segment j equals the path's size, so this moves i past it and ends the
        // loop.
        i = j + 1;
    }
}
}  // namespace

QCoro::Task<void> StorageReference::putData(QByteArray bytes, std::string contentType) const {
    auto backend = m_backend;
    auto path = m_path;
    // A refusal here is thrown inside the coroutine, so it reaches the caller when the task is
    // awaited, and the backend is not called.
    requireObjectPath(path);
    co_await backend->putData(std::move(path), std::move(bytes), std::move(contentType));
}

QCoro::Task<std::string> StorageReference::getDownloadURL() const {
    auto backend = m_backend;
    auto path = m_path;
    requireObjectPath(path);
    co_return co_await backend->downloadUrl(std::move(path));
}

QCoro::Task<QByteArray> StorageReference::getData(qint64 maxSize) const {
    auto backend = m_backend;
    auto path = m_path;
    requireObjectPath(path);
    // Zero is accepted and handed to the backend.
    if (maxSize < 0)
        throw Exception(codes::kInvalidArgument, "The maximum download size must not be negative.");
    co_return co_await backend->getData(std::move(path), maxSize);
}

Functions& Functions::instance() {
    return requireDefaultApp().functions();
}

QCoro::Task<Value> HttpsCallable::call(Map data) const {
    auto backend = m_backend;
    auto name = m_name;
    // The missing backend is reported before an empty name, and both before the call, which would
    // dereference a null handle.
    if (!backend)
        throw Exception(codes::kNotFound, "No callable functions are available on this backend.");
    if (name.empty())
        throw Exception(codes::kInvalidArgument, "A callable function needs a name.");
    co_return co_await backend->call(std::move(name), std::move(data));
}

}  // namespace cloud
