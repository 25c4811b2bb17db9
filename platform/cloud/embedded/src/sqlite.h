#pragma once

// A minimal RAII layer over the SQLite C API. Every value goes in as a bound parameter.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cloud::embedded {

class Statement {
public:
    explicit Statement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& reset();
    Statement& bind(int index, int64_t v);
    Statement& bind(int index, double v);
    Statement& bind(int index, std::string_view text);
    Statement& bindBlob(int index, const void* data, size_t size);
    Statement& bindNull(int index);
    // Next row; false when done. Throws on error.
    bool step();
    void run() {
        while (step()) {
        }
    }

    int64_t columnInt(int i) const { return sqlite3_column_int64(m_stmt, i); }
    double columnDouble(int i) const { return sqlite3_column_double(m_stmt, i); }
    std::string columnText(int i) const;
    std::string_view columnBlob(int i) const;
    bool columnIsNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
    int columnType(int i) const { return sqlite3_column_type(m_stmt, i); }
    // Valid until the next step or reset.
    std::string_view columnTextView(int i) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, i)))
                 : std::string_view();
    }

private:
    sqlite3_stmt* m_stmt;
};

class Database {
public:
    // Throws cloud::Exception("internal") when the file cannot be opened.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql);
    // A cached prepared statement, reset and cleared for use.
    Statement& prepare(const std::string& sql);
    sqlite3* handle() const { return m_db; }

    // BEGIN IMMEDIATE ... COMMIT, rolled back when the scope ends without commit().
    class WriteTransaction {
    public:
        explicit WriteTransaction(Database& db);
        ~WriteTransaction();
        void commit();

    private:
        Database& m_db;
        bool m_done = false;
    };

private:
    sqlite3* m_db = nullptr;
    struct Finalizer {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    std::unordered_map<std::string, std::pair<std::unique_ptr<sqlite3_stmt, Finalizer>,
                                              std::unique_ptr<Statement>>>
        m_cache;
};

// Throws the SQLite error of `db` as cloud::Exception("internal").
[[noreturn]] void throwSqlite(sqlite3* db, const char* what);

}  // namespace cloud::embedded
