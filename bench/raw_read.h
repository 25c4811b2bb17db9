#pragma once

// The raw SQLite read of one collection's stored rows (every id and encoded document stepped
// through on a connection of its own, nothing decoded): the reference the store's figures are
// compared with in the same run, so that the machine's load cancels out.

#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace bench {

// Milliseconds of the fastest of `runs` reads of `collection` in the file at `path`.
inline double rawReadMs(const std::string& path, const std::string& collection, int runs = 3) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("the store file cannot be opened");
    }
    sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, data FROM documents WHERE collection = ?1", -1, &st,
                       nullptr);
    double best = 0;
    size_t bytes = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_bind_text(st, 1, collection.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, 0));
            sqlite3_column_blob(st, 1);
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, 1));
        }
        sqlite3_reset(st);
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - start)
                              .count();
        if (run == 0 || ms < best)
            best = ms;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (bytes == 0)
        throw std::runtime_error("the collection is empty");
    return best;
}

}  // namespace bench
