/*
 * Wraps a SQLite connection so that failures surface as Exception with kInternal and resources are
 * released by scope. Database owns the connection and a cache of compiled statements, and lends
 * them out as Statement references to bind, step and read. WriteTransaction brackets several such
 * statements and undoes them unless commit() succeeds.
 */
#include "sqlite.h"

#include <fcntl.h>
#include <unistd.h>

#include "cloud/exception.h"

namespace cloud::embedded {

void throwSqlite(sqlite3* db, const char* what) {
    std::string msg = std::string("The local database failed (") + what +
                      "): " + (db ? sqlite3_errmsg(db) : "out of memory");
    throw Exception(codes::kInternal, msg);
}

namespace {
void check(sqlite3_stmt* stmt, int rc, const char* what) {
    if (rc != SQLITE_OK)
        throwSqlite(sqlite3_db_handle(stmt), what);
}
}  // namespace

Statement& Statement::reset() {
    // The return code is ignored because it only repeats a failure step() has already thrown.
    // Resetting alone keeps old bindings, so they are cleared separately and unbound parameters
    // read as NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return *this;
}

Statement& Statement::bind(int index, int64_t v) {
    check(m_stmt, sqlite3_bind_int64(m_stmt, index, v), "bind");
    return *this;
}

Statement& Statement::bind(int index, double v) {
    check(m_stmt, sqlite3_bind_double(m_stmt, index, v), "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away before
    // step().
    check(
        m_stmt,
        sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
        "bind");
    return *this;
}

Statement& Statement::bindBlob(int index, const void* data, size_t size) {
    // A null pointer would bind SQL NULL, so an empty blob passes "" to stay a zero-length value.
    check(m_stmt, sqlite3_bind_blob64(m_stmt, index, size ? data : "", size, SQLITE_TRANSIENT),
          "bind");
    return *this;
}

Statement& Statement::bindNull(int index) {
    check(m_stmt, sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3* db = sqlite3_db_handle(m_stmt);
    // Ends the failed execution so the cached statement does not stay active; the connection still
    // holds the error text for throwSqlite.
    sqlite3_reset(m_stmt);
    throwSqlite(db, "step");
}

std::string Statement::columnText(int i) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    // Asked for after the text, so that it counts the UTF-8 bytes; using it keeps embedded NULs.
    // SQL NULL comes back as an empty string.
    int n = sqlite3_column_bytes(m_stmt, i);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

std::string_view Statement::columnBlob(int i) const {
    // The view points into SQLite's own memory and dies at the next step or reset.
    auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
    int n = sqlite3_column_bytes(m_stmt, i);
    return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

Database::Database(const std::string& path) {
    // A new database file is owner-only from the start; SQLite gives its journal and WAL
    // files the database file's permissions.
    if (!path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0) {
        // Without O_TRUNC an existing file keeps its contents and mode. A failure here is left for
        // sqlite3_open_v2 to report.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    // NOMUTEX turns off SQLite's locking of the connection, so callers must not use it or its
    // statements from two threads at once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = "Cannot open the local database \"" + path +
                          "\": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
        // A failed open can still return a handle, and the destructor does not run when the
        // constructor throws, so it is closed here, after its message was copied.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Exception(codes::kInternal, msg);
    }
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_extended_result_codes(m_db, 1);
}

Database::~Database() {
    // Statements must be finalized first: sqlite3_close refuses to close a connection that still
    // has any.
    m_cache.clear();
    if (m_db)
        sqlite3_close(m_db);
}

void Database::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg =
            std::string("The local database failed: ") + (err ? err : "unknown error");
        sqlite3_free(err);
        throw Exception(codes::kInternal, msg);
    }
}

// Keyed by the exact SQL text, and the reference stays valid while the Database lives. Preparing
// the same text again returns the same object, so doing that inside a loop over its rows would
// restart the loop.
Statement& Database::prepare(const std::string& sql) {
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
            throwSqlite(m_db, "prepare");
        auto stmt = std::make_unique<Statement>(raw);
        it = m_cache
                 .emplace(sql, std::make_pair(std::unique_ptr<sqlite3_stmt, Finalizer>(raw),
                                              std::move(stmt)))
                 .first;
    }
    return it->second.second->reset();
}

Database::WriteTransaction::WriteTransaction(Database& db) : m_db(db) {
    // Takes the write lock at once, so waiting for another writer happens here and not midway. It
    // cannot be nested, as SQLite rejects a BEGIN inside a transaction.
    m_db.exec("BEGIN IMMEDIATE");
}

Database::WriteTransaction::~WriteTransaction() {
    // Calls SQLite directly because exec() throws, which a destructor must not do.
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::WriteTransaction::commit() {
    m_db.exec("COMMIT");
    // Reached only if COMMIT succeeded; otherwise the destructor still rolls back.
    m_done = true;
}

}  // namespace cloud::embedded
