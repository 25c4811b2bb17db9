// The embedded store's own file: which fields it indexes, files written with the index of
// every field, and two programs sharing one file.

#include <QTemporaryDir>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "support/await.h"

namespace {

using cloud::Map;
using cloud::embedded::EmbeddedBackend;
using cloud::embedded::EmbeddedOptions;
using testsupport::await;

// One integer of a SQL query run on the file directly.
int64_t sqlNumber(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    int64_t out = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

void sqlRun(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

class EmbeddedStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<EmbeddedBackend> open() {
        EmbeddedOptions o;
        o.databasePath = path;
        o.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        return EmbeddedBackend::open(std::move(o));
    }
    static cloud::Firestore dbOf(const std::shared_ptr<EmbeddedBackend>& backend) {
        return cloud::Firestore(backend->services().documents);
    }
    static std::vector<std::string> ids(const cloud::Query& query) {
        std::vector<std::string> out;
        const cloud::QuerySnapshot snapshot = await(query.get());
        for (const auto& d : snapshot.docs())
            out.push_back(d.id());
        return out;
    }
    // Ten sales over two branches, each with fields nobody queries.
    static void seed(cloud::Firestore db) {
        auto batch = db.batch();
        for (int i = 0; i < 10; ++i)
            batch.set(db.doc("sales/s" + std::to_string(i)),
                      Map{{"branch", i % 2 ? "b1" : "b2"}, {"note", "sale " + std::to_string(i)},
                          {"amount", i}, {"paid", true}});
        await(batch.commit());
    }

    QTemporaryDir dir;
    std::string path = dir.filePath("store.sqlite3").toStdString();
};

TEST_F(EmbeddedStoreTest, OnlyFieldsQueriesFilterOnAreIndexed) {
    auto backend = open();
    auto db = dbOf(backend);
    seed(db);
    EXPECT_EQ(sqlNumber(path, "SELECT COUNT(*) FROM field_index"), 0);

    EXPECT_EQ(ids(db.collection("sales").where("branch", "b1")),
              (std::vector<std::string>{"s1", "s3", "s5", "s7", "s9"}));
    EXPECT_EQ(sqlNumber(path, "SELECT COUNT(*) FROM field_index"), 10);
    EXPECT_EQ(sqlNumber(path, "SELECT COUNT(*) FROM field_index WHERE field <> 'branch'"), 0);
    EXPECT_EQ(sqlNumber(path, "SELECT COUNT(*) FROM indexed_fields WHERE collection = 'sales' "
                              "AND field = 'branch'"),
              1);
    // Later writes keep the index: one moved, one removed, one added.
    await(db.doc("sales/s1").update(Map{{"branch", "b2"}}));
    await(db.doc("sales/s3").remove());
    await(db.doc("sales/s10").set(Map{{"branch", "b1"}}));
    EXPECT_EQ(ids(db.collection("sales").where("branch", "b1")),
              (std::vector<std::string>{"s10", "s5", "s7", "s9"}));
    EXPECT_EQ(sqlNumber(path, "SELECT COUNT(*) FROM field_index"), 10);
}

// A file of the earlier layout (every top-level field of every document in an index with a
// second index by document) opens, loses that index and answers queries as before.
TEST_F(EmbeddedStoreTest, AFileWithEveryFieldIndexedOpensAndAnswersQueries) {
    {
        auto backend = open();
        seed(dbOf(backend));
    }
    sqlRun(path, R"sql(
        DROP TABLE field_index;
        DROP TABLE indexed_fields;
        CREATE TABLE field_index(collection TEXT NOT NULL, field TEXT NOT NULL,
                                 kind INTEGER NOT NULL, key, id TEXT NOT NULL);
        CREATE INDEX field_index_lookup ON field_index(collection, field, kind, key, id);
        CREATE INDEX field_index_document ON field_index(collection, id);
        INSERT INTO field_index VALUES ('sales', 'branch', 4, 'b1', 's1'),
                                       ('sales', 'note', 4, 'sale 1', 's1'),
                                       ('sales', 'paid', 1, 1, 's1');
    )sql");

    auto backend = open();
    auto db = dbOf(backend);
    EXPECT_EQ(sqlNumber(path, "SELECT COUNT(*) FROM sqlite_master WHERE name = "
                              "'field_index_document'"),
              0);
    EXPECT_EQ(ids(db.collection("sales").where("branch", "b1")),
              (std::vector<std::string>{"s1", "s3", "s5", "s7", "s9"}));
    EXPECT_EQ(ids(db.collection("sales").where("paid", true)).size(), 10u);
    EXPECT_EQ(await(db.collection("sales").where("branch", "b2").count().get()).count(), 5);
    EXPECT_EQ(await(db.collection("sales").count().get()).count(), 10);
}

// Two programs on one file: a field one of them started to index is kept up by the writes of
// the other.
TEST_F(EmbeddedStoreTest, AnIndexStartedByOneProgramFollowsTheWritesOfAnother) {
    auto first = open();
    auto second = open();
    seed(dbOf(first));
    auto sales = dbOf(first).collection("sales");
    ASSERT_EQ(ids(sales.where("branch", "b1")).size(), 5u);

    await(dbOf(second).doc("sales/s0").update(Map{{"branch", "b1"}}));
    await(dbOf(second).doc("sales/s20").set(Map{{"branch", "b1"}}));
    await(dbOf(second).doc("sales/s1").remove());
    EXPECT_EQ(ids(sales.where("branch", "b1")),
              (std::vector<std::string>{"s0", "s20", "s3", "s5", "s7", "s9"}));
    EXPECT_EQ(await(sales.where("branch", "b1").count().get()).count(), 6);
}

}  // namespace
