// The embedded store's own file: which fields it indexes, files written with the index of
// every field, two programs sharing one file, and the counts and summed values it keeps.

#include <QTemporaryDir>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "support/await.h"

namespace {

using cloud::AggregateField;
using cloud::Map;
using cloud::Value;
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

// The counts and sums the store answers from what it keeps (collection counts, summed values
// by document id) equal those added up from the documents themselves, in the same order, to
// the last bit, after every kind of write by either of two programs on the file.
TEST_F(EmbeddedStoreTest, KeptCountsAndSumsAnswerAsTheDocumentsDo) {
    auto first = open();
    auto second = open();
    auto db = dbOf(first);
    auto other = dbOf(second);
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    // Reals whose sum depends on the order, integers that overflow, and values that are not
    // numbers; written before the first sum, so that the first one keeps what is stored.
    const std::vector<Value> amounts{Value(1e16),  Value(1.0),  Value(-1e16), Value(0.1),
                                     Value(kMax),  Value(kMax), Value(0.2),   Value("3"),
                                     Value(),      Value(7),    Value(true),  Value(0.3)};
    auto batch = db.batch();
    for (size_t i = 0; i < amounts.size(); ++i)
        batch.set(db.doc("sales/s" + std::to_string(10 + i)),
                  Map{{"branch", i % 3 ? "b1" : "b2"}, {"amount", amounts[i]}, {"tax", 0.5}});
    batch.set(db.doc("sales/s30"), Map{{"branch", "b1"}});  // no amount
    await(batch.commit());

    auto sales = db.collection("sales");
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        const std::vector<cloud::Query> queries{sales, sales.where("branch", "b1")};
        for (const auto& query : queries) {
            const cloud::QuerySnapshot snapshot = await(query.get());
            std::vector<cloud::DocumentData> docs;
            for (const auto& d : snapshot.docs())
                docs.push_back(cloud::DocumentData{{}, true, d.data()});
            const std::vector<std::vector<cloud::Aggregation>> requests{
                {AggregateField::count().aggregation()},
                {AggregateField::count().aggregation(), AggregateField::sum("amount").aggregation()},
                {AggregateField::sum("amount").aggregation(), AggregateField::sum("tax").aggregation(),
                 AggregateField::count().aggregation()},
            };
            for (const auto& request : requests) {
                std::vector<AggregateField> fields;
                for (const auto& a : request)
                    fields.push_back(a.kind == cloud::Aggregation::Kind::Count
                                         ? AggregateField::count()
                                         : AggregateField::sum(a.field.toString()));
                const cloud::AggregateQuery aggregate = query.aggregate(std::move(fields));
                EXPECT_EQ(await(aggregate.get()).values(), cloud::aggregateDocuments(docs, request));
            }
        }
    };
    check("as first written");
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a new document", [&] { await(other.doc("sales/s00").set(Map{{"branch", "b1"}, {"amount", 0.7}})); }},
        {"a replaced one", [&] { await(db.doc("sales/s11").set(Map{{"branch", "b1"}, {"amount", 2}})); }},
        {"a merge", [&] { await(other.doc("sales/s12").set(Map{{"amount", 1e-3}}, cloud::SetOptions::Merge())); }},
        {"an update to another kind", [&] { await(db.doc("sales/s13").update(Map{{"amount", int64_t{4}}})); }},
        {"a field deleted", [&] { await(other.doc("sales/s14").update(Map{{"amount", Value::deleteField()}})); }},
        {"a field added", [&] { await(db.doc("sales/s30").update(Map{{"amount", 0.25}})); }},
        {"a NaN", [&] { await(other.doc("sales/s31").set(Map{{"branch", "b2"}, {"amount", std::nan("")}})); }},
        {"documents removed", [&] {
             await(db.doc("sales/s15").remove());
             await(other.doc("sales/s31").remove());
             await(db.doc("sales/none").remove());
         }},
        {"a batch that adds and removes one", [&] {
             auto b = other.batch();
             b.set(other.doc("sales/s40"), Map{{"branch", "b1"}, {"amount", 5}});
             b.remove(other.doc("sales/s40"));
             b.set(other.doc("sales/s41"), Map{{"branch", "b1"}, {"amount", 6.5}});
             b.remove(other.doc("sales/s10"));
             await(b.commit());
         }},
    };
    for (const auto& step : steps) {
        step.run();
        check(step.name);
    }
    EXPECT_EQ(sqlNumber(path, "SELECT count FROM collection_counts WHERE collection = 'sales'"),
              await(sales.get()).size());
}

// A program from before the kept counts and sums (the same file opened by an earlier version)
// changes documents without changing them: the next count and sum are taken afresh.
TEST_F(EmbeddedStoreTest, CountsAndSumsAreTakenAfreshAfterAProgramThatDidNotKeepThem) {
    auto backend = open();
    auto db = dbOf(backend);
    seed(db);
    auto sales = db.collection("sales");
    auto figures = [&] {
        std::vector<AggregateField> fields{AggregateField::sum("amount")};
        const cloud::AggregateQuery summing = sales.aggregate(std::move(fields));
        return std::make_pair(await(sales.count().get()).count(), await(summing.get()).get(0));
    };
    ASSERT_EQ(figures(), std::make_pair(int64_t{10}, Value(int64_t{45})));
    // What such a program's commit does: a new sequence number, and the documents alone.
    sqlRun(path, "UPDATE meta SET value = value + 1 WHERE key = 'commit_seq'; "
                 "DELETE FROM documents WHERE collection = 'sales' AND id = 's9';");
    EXPECT_EQ(figures(), std::make_pair(int64_t{9}, Value(int64_t{36})));
    // And this program's own commits keep them again.
    await(db.doc("sales/s9").set(Map{{"amount", 100}}));
    EXPECT_EQ(figures(), std::make_pair(int64_t{10}, Value(int64_t{136})));
}

}  // namespace
