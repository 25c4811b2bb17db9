// E-mail and password accounts: argon2id hashes, the persisted session, throttling of failed
// sign-ins and the sign-in state stream.

#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

#include <sodium.h>

#include <async/async.h>
#include <qcoro/qcorofuture.h>

#include <cctype>
#include <map>

#include "core.h"
#include "statement_scope.h"

namespace cloud::embedded {

// Each statement says IF NOT EXISTS, so running this on an existing database keeps its tables and
// rows. The CHECK on slot limits auth_session to one row, so one account at most is signed in per
// database.
void createAuthSchema(Database& db) {
    db.exec(R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  uid TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT,
  email_verified INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL,
  last_sign_in_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS reset_outbox(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL,
  uid TEXT NOT NULL,
  requested_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS auth_session(
  slot INTEGER PRIMARY KEY CHECK (slot = 1),
  uid TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sign_in_failures(
  email TEXT NOT NULL,
  at_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sign_in_failures_by_email ON sign_in_failures(email, at_ms);
)sql");
}

namespace {

// The weak-password message in createUserWithEmailAndPassword spells this number out, so the two
// must change together.
constexpr size_t kMinPasswordChars = 6;
constexpr size_t kMaxEmailBytes = 254;

[[noreturn]] void fail(const char* code, std::string message) {
    throw Exception(code, std::move(message));
}

std::string trimmedLower(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::string out = text.substr(begin, end - begin);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One "@", a non-empty local part, a domain of dot-separated non-empty labels with at least
// one dot, no spaces or control characters.
bool wellFormedEmail(const std::string& email) {
    if (email.empty() || email.size() > kMaxEmailBytes)
        return false;
    auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    for (unsigned char c : email) {
        // Bytes above 0x7f pass, so an address with non-ASCII letters is accepted.
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    const std::string domain = email.substr(at + 1);
    if (domain.empty() || domain.front() == '.' || domain.back() == '.')
        return false;
    if (domain.find('.') == std::string::npos || domain.find("..") != std::string::npos)
        return false;
    return true;
}

// Normalised form of an address, or "invalid-email".
std::string requireEmail(const std::string& raw) {
    std::string email = trimmedLower(raw);
    if (!wellFormedEmail(email))
        fail(codes::kInvalidEmail, "The email address is badly formatted.");
    return email;
}

// Characters, not bytes: "ééééé" is five.
size_t utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. "é" is C3 A9: C3
        // counts, A9 does not, which gives one. A combining accent is a code point of its own and
        // counts separately.
        if ((c & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

// Operation and memory limits for making a hash. Verifying needs neither, as the stored string
// carries the ones it was made with.
struct HashLimits {
    unsigned long long ops;
    size_t mem;
};

HashLimits limitsFor(PasswordHashCost cost) {
    if (cost == PasswordHashCost::Minimal)
        return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

// Run on the thread pool: argon2id costs tens of milliseconds and megabytes.
std::optional<std::string> hashNow(std::string password, HashLimits limits) {
    std::optional<std::string> out;
    char hash[crypto_pwhash_STRBYTES];
    // The result is a NUL-terminated string that holds the algorithm, its limits and a random
    // salt, so it can be stored as text and the same password gives a different string each time.
    // A non-zero return, as when the memory cannot be had, leaves `out` empty.
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), limits.ops, limits.mem,
                              crypto_pwhash_ALG_ARGON2ID13) == 0)
        out.emplace(hash);
    // sodium_memzero is used because a plain memset just before the string is destroyed could be
    // optimised away.
    sodium_memzero(password.data(), password.size());
    return out;
}

// Takes both strings by value, since it runs on a pool thread apart from the coroutine that
// started it. The salt and limits come from the hash itself, so accounts stay usable after
// passwordHashCost changes. A malformed hash gives false, just like a wrong password.
bool verifyNow(std::string hash, std::string password) {
    const bool ok = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    sodium_memzero(password.data(), password.size());
    return ok;
}

// The future's watcher lives on this (the UI) thread, so the coroutine resumes here. The
// future is made outside the co_await expression: g++ 12 mishandles temporaries inside it.
QCoro::Task<std::optional<std::string>> hashPassword(std::string password, PasswordHashCost cost) {
    QFuture<std::optional<std::string>> future =
        QtConcurrent::run(hashNow, std::move(password), limitsFor(cost));
    co_return co_await future;
}

QCoro::Task<bool> verifyPassword(std::string hash, std::string password) {
    QFuture<bool> future = QtConcurrent::run(verifyNow, std::move(hash), std::move(password));
    co_return co_await future;
}

// Keeps the hash beside the UserRecord rather than in it, so the records handed to callers and
// listeners do not carry it.
struct Account {
    UserRecord user;
    std::string passwordHash;
};

// readAccount reads these columns by position, so the order here and the indexes there must change
// together. Queries that use the list must name the accounts table "a".
constexpr const char* kAccountColumns =
    "a.uid, a.email, a.password_hash, a.display_name, a.email_verified, a.created_ms, "
    "a.last_sign_in_ms";

// The statement must be standing on a row: call this only after step() has returned true.
Account readAccount(Statement& st) {
    Account a;
    a.user.uid = st.columnText(0);
    a.user.email = st.columnText(1);
    a.passwordHash = st.columnText(2);
    // display_name is the one column here that may be NULL; in that case displayName keeps its
    // initial state.
    if (!st.columnIsNull(3))
        a.user.displayName = st.columnText(3);
    a.user.emailVerified = st.columnInt(4) != 0;
    a.user.creationTimeMs = st.columnInt(5);
    a.user.lastSignInTimeMs = st.columnInt(6);
    return a;
}

// Registration of one listener, ended by destroying the handle. It refers to the callback map
// weakly, so a handle may outlive the service: the lock then fails and there is nothing to erase.
// A delivery already queued for the id finds no entry and does nothing.
class AuthWatch final : public WatchHandle {
public:
    using Callbacks = std::map<uint64_t, std::function<void(std::optional<UserRecord>)>>;
    AuthWatch(std::weak_ptr<Callbacks> callbacks, uint64_t id)
        : m_callbacks(std::move(callbacks)), m_id(id) {}
    ~AuthWatch() override {
        if (auto c = m_callbacks.lock())
            c->erase(m_id);
    }

private:
    std::weak_ptr<Callbacks> m_callbacks;
    uint64_t m_id;
};

// Holds the signed-in user in m_current as a copy of what auth_session and accounts record. The
// operations are coroutines that can interleave at each co_await, so what was checked before a
// wait may no longer hold after it; insertAccount, recordSignIn and reauthenticate therefore check
// again. The database is changed first and m_current after it, so a failing write leaves the state
// that listeners know as it was.
class AuthService final : public AuthBackend, public std::enable_shared_from_this<AuthService> {
public:
    explicit AuthService(std::shared_ptr<Core> core)
        : m_core(std::move(core)), m_callbacks(std::make_shared<AuthWatch::Callbacks>()) {
        // Restores the account that was signed in when the database was last used. Nobody can be
        // listening yet, so nothing is delivered; watchAuthState hands the state to each later
        // listener.
        m_current = loadSession();
    }

    std::optional<UserRecord> currentUser() const override { return m_current; }

    QCoro::Task<UserRecord> signInWithEmailAndPassword(std::string email,
                                                       std::string password) override {
        // Holds the service alive while the coroutine is suspended, even if the caller drops its
        // last reference meanwhile.
        auto self = shared_from_this();
        // Comes before any check or database access, so an injected failure or the offline switch
        // stops the call with nothing changed.
        co_await m_core->hooks().enter("auth.signIn");
        const std::string normalised = requireEmail(email);
        // Refused before checkPassword, so an empty password does not count as a failed attempt.
        if (password.empty())
            fail(codes::kInvalidCredential, "The password is empty: enter the account's password.");
        auto account = findAccount(normalised);
        if (!account)
            fail(codes::kUserNotFound,
                 "There is no account with the email address " + normalised + ".");
        // Throws on a wrong password or too many attempts, so the lines below run only after a
        // match.
        co_await checkPassword(*account, std::move(password));
        UserRecord user = recordSignIn(account->user.uid);
        setCurrent(user);
        co_return user;
    }

    QCoro::Task<UserRecord> createUserWithEmailAndPassword(std::string email,
                                                           std::string password) override {
        auto self = shared_from_this();
        co_await m_core->hooks().enter("auth.createUser");
        const std::string normalised = requireEmail(email);
        if (utf8Length(password) < kMinPasswordChars)
            fail(codes::kWeakPassword,
                 "The password is too weak: it must have at least 6 characters.");
        // Saves the cost of hashing for an address already taken. This answer can go stale during
        // the wait below; the check inside insertAccount is the one that decides.
        if (findAccount(normalised))
            throw emailInUse();
        auto hash = co_await hashPassword(std::move(password), m_core->options().passwordHashCost);
        // An empty result means that hashing failed; no account has been written at this point.
        if (!hash)
            fail(codes::kInternal,
                 "The password could not be protected: the system is out of memory.");
        UserRecord user = insertAccount(normalised, *hash);
        setCurrent(user);
        co_return user;
    }

    QCoro::Task<void> sendPasswordResetEmail(std::string email) override {
        auto self = shared_from_this();
        co_await m_core->hooks().enter("auth.sendPasswordReset");
        const std::string normalised = requireEmail(email);
        auto account = findAccount(normalised);
        if (!account)
            fail(codes::kUserNotFound,
                 "There is no account with the email address " + normalised + ".");
        // The embedded backend sends no mail; the request waits in the outbox for the operator.
        StatementScope st(m_core->db().prepare(
            "INSERT INTO reset_outbox(email, uid, requested_ms) VALUES(?1, ?2, ?3)"));
        st->bind(1, std::string_view(*account->user.email))
            .bind(2, std::string_view(account->user.uid))
            .bind(3, nowMs());
        st->run();
    }

    QCoro::Task<void> reauthenticate(std::string email, std::string password) override {
        auto self = shared_from_this();
        co_await m_core->hooks().enter("auth.reauthenticate");
        // Checked ahead of the address and the password: without a signed-in user there is no
        // identity to confirm.
        if (!m_current)
            throw noCurrentUser();
        const std::string normalised = requireEmail(email);
        if (password.empty())
            fail(codes::kInvalidCredential, "The password is empty: enter the account's password.");
        auto account = findAccount(normalised);
        if (!account)
            fail(codes::kUserNotFound,
                 "There is no account with the email address " + normalised + ".");
        // Compares uids before the password is checked, so naming another account neither hashes
        // anything nor adds to that account's failed attempts.
        if (account->user.uid != m_current->uid)
            throw userMismatch();
        co_await checkPassword(*account, std::move(password));
        // Signed out or switched account while the password was being checked.
        if (!m_current)
            throw noCurrentUser();
        if (m_current->uid != account->user.uid)
            throw userMismatch();
        // The same user stays signed in: refresh its record without a state change.
        m_current = recordSignIn(account->user.uid);
    }

    QCoro::Task<void> signOut() override {
        auto self = shared_from_this();
        co_await m_core->hooks().enter("auth.signOut");
        // The table has one row at most, so no condition is needed. Signing out while signed out
        // deletes nothing and, through setCurrent, notifies nobody.
        StatementScope st(m_core->db().prepare("DELETE FROM auth_session"));
        st->run();
        setCurrent(std::nullopt);
    }

    std::unique_ptr<WatchHandle> watchAuthState(
        std::function<void(std::optional<UserRecord>)> onChange) override {
        // Ids are not reused during the service's life, so a delivery queued for a removed
        // listener cannot reach a later one.
        const uint64_t id = m_nextWatchId++;
        m_callbacks->emplace(id, std::move(onChange));
        // Each new listener is told the present state without waiting for a change, signed out
        // included. The value is taken now, not when the delivery runs.
        deliver(id, m_current);
        // The caller must keep the handle: dropping it at once removes the listener before its
        // first delivery.
        return std::make_unique<AuthWatch>(m_callbacks, id);
    }

private:
    static Exception emailInUse() {
        return Exception(codes::kEmailAlreadyInUse,
                         "The email address is already in use by another account.");
    }
    static Exception noCurrentUser() {
        return Exception(codes::kNoCurrentUser, "No user is signed in: sign in first.");
    }
    static Exception userMismatch() {
        return Exception(
            codes::kUserMismatch,
            "The email address does not belong to the signed-in user: enter that user's own "
            "email address.");
    }

    int64_t nowMs() const {
        const int64_t us = m_core->nowMicros();
        // Rounds down for negative times too, where plain division would round towards zero. 1999
        // µs gives 1 ms; -1 µs gives -((1 + 999) / 1000) = -1 ms, and -1001 µs gives -2 ms.
        return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
    }

    std::optional<UserRecord> loadSession() {
        // The inner join yields no row when the session names an account that no longer exists, so
        // such a session reads as signed out.
        StatementScope st(
            m_core->db().prepare(std::string("SELECT ") + kAccountColumns +
                                 " FROM auth_session s JOIN accounts a ON a.uid = s.uid"));
        if (!st->step())
            return std::nullopt;
        return readAccount(*st).user;
    }

    // Expects an address already normalised by requireEmail. The email column is UNIQUE, so the
    // first row is the only one.
    std::optional<Account> findAccount(const std::string& email) {
        StatementScope st(m_core->db().prepare(std::string("SELECT ") + kAccountColumns +
                                               " FROM accounts a WHERE a.email = ?1"));
        st->bind(1, std::string_view(email));
        if (!st->step())
            return std::nullopt;
        return readAccount(*st);
    }

    std::optional<Account> findAccountByUid(const std::string& uid) {
        StatementScope st(m_core->db().prepare(std::string("SELECT ") + kAccountColumns +
                                               " FROM accounts a WHERE a.uid = ?1"));
        st->bind(1, std::string_view(uid));
        if (!st->step())
            return std::nullopt;
        return readAccount(*st);
    }

    // Inserts the single row or, if slot 1 is taken, overwrites its uid: signing in as B while A
    // is signed in replaces A. Both callers run it inside their write transaction, so the session
    // and the account row are committed together.
    void storeSession(const std::string& uid) {
        StatementScope st(
            m_core->db().prepare("INSERT INTO auth_session(slot, uid) VALUES(1, ?1) ON "
                                 "CONFLICT(slot) DO UPDATE SET uid = excluded.uid"));
        st->bind(1, std::string_view(uid));
        st->run();
    }

    UserRecord insertAccount(const std::string& email, const std::string& hash) {
        Database::WriteTransaction tx(m_core->db());
        // Checked again here: another creation may have taken the address while hashing.
        if (findAccount(email))
            throw emailInUse();
        std::string uid;
        // Draws ids until one is unused. The lookup runs inside the write transaction, so the
        // answer still holds at the insert below.
        do {
            uid = m_core->randomId();
        } while (findAccountByUid(uid));
        const int64_t now = nowMs();
        {
            StatementScope st(m_core->db().prepare(
                "INSERT INTO accounts(uid, email, password_hash, created_ms, last_sign_in_ms) "
                "VALUES(?1, ?2, ?3, ?4, ?4)"));
            // ?4 fills both created_ms and last_sign_in_ms, so a new account starts with the two
            // equal. The columns left out become NULL for the display name and 0 for
            // email_verified.
            st->bind(1, std::string_view(uid))
                .bind(2, std::string_view(email))
                .bind(3, std::string_view(hash));
            st->bind(4, now);
            st->run();
        }
        storeSession(uid);
        tx.commit();
        // Built from the values just written, which saves reading the row back.
        UserRecord user;
        user.uid = uid;
        user.email = email;
        user.creationTimeMs = now;
        user.lastSignInTimeMs = now;
        return user;
    }

    // Stamps the sign-in time and stores the session in one transaction, then returns the record
    // as it now stands. It works from the uid instead of an earlier Account because that copy was
    // read before the password check suspended the coroutine.
    UserRecord recordSignIn(const std::string& uid) {
        Database::WriteTransaction tx(m_core->db());
        {
            StatementScope st(
                m_core->db().prepare("UPDATE accounts SET last_sign_in_ms = ?2 WHERE uid = ?1"));
            st->bind(1, std::string_view(uid)).bind(2, nowMs());
            st->run();
        }
        // An UPDATE that matches no row is not an error, so this read is what detects an account
        // deleted meanwhile. Reading after the update also gives the record its new sign-in time.
        auto account = findAccountByUid(uid);
        if (!account)
            fail(codes::kUserNotFound, "The account was deleted while signing in.");
        storeSession(uid);
        tx.commit();
        return account->user;
    }

    // Throttles, then verifies. The attempt is counted as a failure before the (slow, awaited)
    // check, so parallel attempts cannot slip past the limit; a success clears the count.
    QCoro::Task<void> checkPassword(Account account, std::string password) {
        const std::string email = *account.user.email;
        const auto& options = m_core->options();
        const int64_t now = nowMs();
        // With a limit of zero or less throttling is off: nothing is counted and no attempt is
        // refused.
        if (options.maxFailedSignIns > 0) {
            {
                // Drops attempts that have left the window, so the count below needs no time
                // condition. With a window of 300000 ms and now = 1000000, a row at 700000 goes
                // and one at 700001 still counts.
                StatementScope st(m_core->db().prepare(
                    "DELETE FROM sign_in_failures WHERE email = ?1 AND at_ms <= ?2"));
                st->bind(1, std::string_view(email)).bind(2, now - options.throttleWindowMs);
                st->run();
            }
            int64_t failures = 0;
            {
                StatementScope st(
                    m_core->db().prepare("SELECT COUNT(*) FROM sign_in_failures WHERE email = ?1"));
                st->bind(1, std::string_view(email));
                if (st->step())
                    failures = st->columnInt(0);
            }
            // With a limit of 5, the fifth failure still gets its password checked and the next
            // attempt is refused. A refusal throws before the insert, so trying again while
            // blocked does not prolong the wait.
            if (failures >= options.maxFailedSignIns)
                fail(codes::kTooManyRequests,
                     "Too many failed sign-in attempts for this account. Wait a few minutes and "
                     "try again, "
                     "or reset the password.");
            // There is no co_await between the count and this insert, so another attempt on the
            // same event loop cannot come between them.
            StatementScope st(
                m_core->db().prepare("INSERT INTO sign_in_failures(email, at_ms) VALUES(?1, ?2)"));
            st->bind(1, std::string_view(email)).bind(2, now);
            st->run();
        }
        const bool ok =
            co_await verifyPassword(std::move(account.passwordHash), std::move(password));
        // The row inserted above stays and becomes the recorded failure.
        if (!ok)
            fail(codes::kWrongPassword, "The password is wrong.");
        // Removes the rows of this address, including those of other attempts still being checked.
        // Sign-in and reauthentication share the count, so success in either clears it for both.
        StatementScope st(m_core->db().prepare("DELETE FROM sign_in_failures WHERE email = ?1"));
        st->bind(1, std::string_view(email));
        st->run();
    }

    // Listeners hear of a change of the signed-in account, not of a refresh of the same one.
    void setCurrent(std::optional<UserRecord> user) {
        // Going from none to A, from A to B or from A to none is a change; A to A is not. The uid
        // comparison is reached only when both sides hold a user, so reading m_current there is
        // valid.
        const bool changed =
            m_current.has_value() != user.has_value() || (user && m_current->uid != user->uid);
        // Assigned before the early return, so a repeated sign-in of the same account still
        // updates the record that currentUser gives.
        m_current = std::move(user);
        if (!changed)
            return;
        // Deliveries are only queued here, so no callback can add or remove a listener while the
        // map is being walked.
        for (const auto& [id, callback] : *m_callbacks)
            deliver(id, m_current);
    }

    // Queued, never inline; dropped when the listener is gone by the time it runs.
    void deliver(uint64_t id, std::optional<UserRecord> state) {
        // The weak reference keeps a queued delivery from prolonging the service's life. The state
        // travels with the delivery, so a listener gets the value of that change even if m_current
        // has moved on.
        async::post([callbacks = std::weak_ptr<AuthWatch::Callbacks>(m_callbacks), id,
                     state = std::move(state)] {
            // Holding the map for the length of the call lets a callback destroy the service
            // without pulling the map away from under this code.
            auto live = callbacks.lock();
            if (!live)
                return;
            auto it = live->find(id);
            if (it == live->end())
                return;
            auto callback = it->second;  // the callback may remove its own registration
            // Qt does not support exceptions that pass through its event loop, so they end here as
            // a warning. Each listener has its own queued delivery, so one that throws does not
            // keep the others from being called.
            try {
                callback(state);
            } catch (const std::exception& e) {
                qWarning().noquote() << "An auth state listener failed:" << e.what();
            } catch (...) {
                qWarning().noquote() << "An auth state listener failed with an unknown error";
            }
        });
    }

    std::shared_ptr<Core> m_core;
    std::optional<UserRecord> m_current;
    // Owned by the service alone; watch handles and queued deliveries refer to it weakly, and so
    // notice when the service is gone.
    std::shared_ptr<AuthWatch::Callbacks> m_callbacks;
    uint64_t m_nextWatchId = 1;
};

}  // namespace

// The service must be owned by a shared_ptr, because its coroutines call shared_from_this. The
// tables of createAuthSchema must already exist, since the constructor reads the stored session.
std::shared_ptr<AuthBackend> makeAuthBackend(std::shared_ptr<Core> core) {
    return std::make_shared<AuthService>(std::move(core));
}

}  // namespace cloud::embedded
