// Where Cloud Firestore's own client libraries shape a request in a way the result depends on:
// chained orders, equality with null or NaN (the unary is-null / is-NaN filters), maps that hold
// only server timestamps, update masks in sorted order, and field names that only a path given
// by segments can reach (quoted on the wire). Each case checks what is stored or
// found on every backend and, where the harness sees the wire, the request that was sent.

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "conformance_fixture.h"

namespace {

using cloud::FieldPath;
using cloud::Map;
using cloud::SetOptions;
using cloud::Value;
using conformance::ConformanceTest;
using conformance::mergeWith;
using conformance::setTo;
using conformance::updateWith;
using conformance::Operation;
using testsupport::await;
using Json = nlohmann::json;
using Ids = std::vector<std::string>;
using Names = std::vector<std::string>;

// Shared by the write cases. Where it sits in a written map gives the path of the transform: under
// t inside m it is expected as "m.t".
const Value kStamp = Value::serverTimestamp();
// Stands for the commit's time in an expected document.
const Value kTime = Value("<commit time>");

// Keys sorted at every level (the emulator reorders the fields an update or merge names) and
// timestamps replaced by kTime.
Value normalised(const Value& v) {
    // The time itself is not compared, only that a timestamp is stored where one is expected. This
    // test comes before the map test so that timestamps at every map level are replaced by the
    // recursion below.
    if (v.isTimestamp())
        return kTime;
    // Recursion goes through maps only. Every other value comes back unchanged, including the text
    // kTime in an expected document, so expected and stored documents can both pass through here.
    if (!v.isMap())
        return v;
    // Keys are collected and sorted first, then the map is built anew in that order: {z, a} and
    // {a, z} both end as {a, z} and compare equal.
    std::vector<std::string> keys;
    for (const auto& [k, e] : v.asMap())
        keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    Map out;
    for (const auto& k : keys)
        out.set(k, normalised(*v.asMap().find(k)));
    return Value(std::move(out));
}

// One query with the ids it must return, in result order. The wire text is compared with whichever
// part checkQueries is given, so all the cases of one list must describe the same part.
struct QueryCase {
    const char* name;
    cloud::Query query;
    Ids expected;
    const char* wire;  // the structured query's "where" or "orderBy", as JSON
};

class ClientLibraryTest : public ConformanceTest {
protected:
    // The request body of the last call of `operation`, where the harness sees the wire.
    std::optional<Json> lastRequest(Operation operation) {
        // Nothing comes back where no request body was kept. Callers then leave out the wire
        // checks and rely on the results alone.
        auto body = harness().lastRequestBody(operation);
        if (!body)
            return std::nullopt;
        return Json::parse(*body);
    }

    // Each query finds what it should; on the wire, `part` of its structured query is as given.
    void checkQueries(const std::vector<QueryCase>& cases, const char* part) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The query has to run before lastRequest is called, as that reads the most recent
            // request: the other way round, each case would be compared with the one before it.
            EXPECT_EQ(ids(c.query), c.expected);
            if (auto r = lastRequest(Operation::Query)) {
                // A part absent from the request reads as null here, so the comparison fails and
                // prints the request. JSON equality ignores the order of object keys but not that
                // of array elements, so the order of filters and of sort fields is checked.
                EXPECT_EQ((*r)["structuredQuery"][part], Json::parse(c.wire)) << r->dump();
            }
        }
    }
};

// --- writes ---------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    // Nothing means that the write meets no document at its path.
    std::optional<Map> before;
    conformance::DocWrite write;
    // Compared after both sides are normalised, so the order of the keys written here does not
    // matter.
    Map after;  // server times as kTime
    // The write as sent: the top-level keys of its fields, its mask (nothing: a plain set) and
    // the paths of its transforms.
    Names fields;
    // No value and an empty list differ: without a value the request must have no mask at all. The
    // paths must stand in the order in which they are sent.
    std::optional<Names> mask;
    Names transforms;
};

TEST_P(ClientLibraryTest, WritesAreSentAndStoredAsTheClientLibrariesDo) {
    // A map holding only a server timestamp leaves the sent fields, and its path becomes a
    // transform. An update still names m in the mask: a masked path without a value is deleted, so
    // the old x goes before the transform sets m.t. A merge leaves m out of the mask, so x stays
    // beside t. An empty map such as e has no transform to create it and so must be sent as a
    // field.
    const std::vector<WriteCase> cases = {
        {"set of a map holding only a server timestamp",
         std::nullopt,
         setTo({{"a", 1}, {"m", Map{{"t", kStamp}}}}),
         Map{{"a", 1}, {"m", Map{{"t", kTime}}}},
         {"a"},
         std::nullopt,
         {"m.t"}},
        {"set of nested maps holding only a server timestamp, beside an empty map",
         std::nullopt,
         setTo({{"m", Map{{"n", Map{{"t", kStamp}}}}}, {"e", Map{}}}),
         Map{{"e", Map{}}, {"m", Map{{"n", Map{{"t", kTime}}}}}},
         {"e"},
         std::nullopt,
         {"m.n.t"}},
        {"update of a field with a map holding only a server timestamp replaces that map",
         Map{{"m", Map{{"x", 1}}}, {"k", 1}},
         updateWith({{"m", Map{{"t", kStamp}}}}),
         Map{{"k", 1}, {"m", Map{{"t", kTime}}}},
         {},
         Names{"m"},
         {"m.t"}},
        {"dotted update with a map holding only a server timestamp keeps the siblings",
         Map{{"a", Map{{"m", Map{{"x", 1}}}, {"y", 2}}}},
         updateWith({{"b", 1}, {"a.m", Map{{"t", kStamp}}}}),
         Map{{"a", Map{{"m", Map{{"t", kTime}}}, {"y", 2}}}, {"b", 1}},
         {"b"},
         Names{"a.m", "b"},
         {"a.m.t"}},
        {"merge of a map holding only a server timestamp keeps the map's other keys",
         Map{{"m", Map{{"x", 1}}}},
         mergeWith({{"z", 1}, {"m", Map{{"t", kStamp}}}}),
         Map{{"m", Map{{"t", kTime}, {"x", 1}}}, {"z", 1}},
         {"z"},
         Names{"z"},
         {"m.t"}},
        {"update mask sorted by segments",
         Map{{"k", 1}},
         updateWith({{"z", 1}, {"a", 2}, {"m.b", 3}, {"m.a", 4}}),
         Map{{"a", 2}, {"k", 1}, {"m", Map{{"a", 4}, {"b", 3}}}, {"z", 1}},
         {"a", "m", "z"},
         Names{"a", "m.a", "m.b", "z"},
         {}},
        {"update of sibling paths and a field whose name extends one",
         Map{{"a", Map{{"b", 0}, {"c", 0}, {"d", 0}}}},
         updateWith({{"ab", 2}, {"a.c", 3}, {"a.b", 1}}),
         Map{{"a", Map{{"b", 1}, {"c", 3}, {"d", 0}}}, {"ab", 2}},
         {"a", "ab"},
         Names{"a.b", "a.c", "ab"},
         {}},
        {"merge mask sorted by segments",
         Map{{"b", Map{{"w", 0}}}},
         mergeWith({{"z", 1}, {"b", Map{{"y", 1}, {"x", 2}}}, {"a", 1}}),
         Map{{"a", 1}, {"b", Map{{"w", 0}, {"x", 2}, {"y", 1}}}, {"z", 1}},
         {"a", "b", "z"},
         Names{"a", "b.x", "b.y", "z"},
         {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case has a document of its own, so that what one case stores cannot change the
        // result of the next.
        const std::string path = "wire/case" + std::to_string(i);
        // This comes before the write under test, so that the last commit read further down is
        // that of the case itself.
        if (c.before)
            put(path, *c.before);
        // An exception is recorded as a failure of this case and the loop goes on. Uncaught, it
        // would end the test and hide the remaining cases.
        try {
            await(c.write(db().doc(path)));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the write failed: " << e.what();
            continue;
        }
        auto stored = read(path);
        // The document is dereferenced next, so a missing one has to end the test here.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(normalised(Value(*stored)), normalised(Value(c.after)));

        // Without a recorded request the stored document is all there is to check for this case.
        auto request = lastRequest(Operation::Commit);
        if (!request)
            continue;
        // The fields and the transforms of one call must travel in a single write. The index 0
        // below also depends on this.
        ASSERT_EQ((*request)["writes"].size(), 1u) << request->dump();
        const Json& w = (*request)["writes"][0];
        Names fields;
        // A write with no plain values may leave out its fields, which then count as an empty
        // object. The named copy is needed: items() refers to the object it is called on, and a
        // temporary would be gone before the loop ran.
        const Json written = w["update"].value("fields", Json::object());
        for (const auto& [k, v] : written.items())
            fields.push_back(k);
        std::sort(fields.begin(), fields.end());
        EXPECT_EQ(fields, c.fields) << w.dump();
        if (c.mask) {
            // Fatal because w is const, and indexing a const JSON object with a missing key is
            // undefined.
            ASSERT_TRUE(w.contains("updateMask")) << w.dump();
            // Compared unsorted, since the order is what is tested: an update given as ab, a.c,
            // a.b must be sent as a.b, a.c, ab.
            EXPECT_EQ(w["updateMask"].value("fieldPaths", Names{}), *c.mask) << w.dump();
        } else {
            // A mask would limit the write to the paths it names and leave other old fields in
            // place, whereas a plain set replaces the whole document.
            EXPECT_FALSE(w.contains("updateMask")) << w.dump();
        }
        Names transforms;
        // The list may be absent when nothing is to be transformed, which equals an expected empty
        // list.
        const Json transformList = w.value("updateTransforms", Json::array());
        for (const auto& t : transformList)
            transforms.push_back(t["fieldPath"].get<std::string>());
        EXPECT_EQ(transforms, c.transforms) << w.dump();
    }
}

// --- queries --------------------------------------------------------------------------------



TEST_P(ClientLibraryTest, OrdersChainInTheOrderGiven) {
    // p1 and p3 hold equal values, so only their ids can separate them.
    put("o/p1", {{"a", 1}, {"b", "x"}});
    put("o/p2", {{"a", 1}, {"b", "y"}});
    put("o/p3", {{"a", 1}, {"b", "x"}});
    put("o/p4", {{"a", 2}, {"b", "x"}});
    put("o/p5", {{"a", 0}, {"b", "z"}});
    // Ordering by a field drops the documents without it. p6 therefore appears only where a and
    // the document id are the orders, and p7 in none of the cases, as they all order by a.
    put("o/p6", {{"a", 1}});    // lacks b
    put("o/p7", {{"b", "x"}});  // lacks a
    auto o = db().collection("o");
    // For a ascending and b descending, p5 (0) comes first and p4 (2) last. Among the documents
    // with a = 1, p2 has the greater b, and the tie of p3 and p1 falls to the ids, descending like
    // b. The request holds only the orders given: that last step by id is not spelled out in it.
    const std::vector<QueryCase> cases = {
        {"two ascending orders", o.orderBy("a").orderBy("b"), {"p5", "p1", "p3", "p2", "p4"},
         R"([{"field":{"fieldPath":"a"},"direction":"ASCENDING"},
             {"field":{"fieldPath":"b"},"direction":"ASCENDING"}])"},
        {"ties of the last order go by id in its direction (descending)",
         o.orderBy("a").orderBy("b", true),
         {"p5", "p2", "p3", "p1", "p4"},
         R"([{"field":{"fieldPath":"a"},"direction":"ASCENDING"},
             {"field":{"fieldPath":"b"},"direction":"DESCENDING"}])"},
        {"ties of the last order go by id in its direction (ascending)",
         o.orderBy("a", true).orderBy("b"),
         {"p4", "p1", "p3", "p2", "p5"},
         R"([{"field":{"fieldPath":"a"},"direction":"DESCENDING"},
             {"field":{"fieldPath":"b"},"direction":"ASCENDING"}])"},
        {"the first order decides before the second", o.orderBy("b").orderBy("a", true),
         {"p4", "p3", "p1", "p2", "p5"},
         R"([{"field":{"fieldPath":"b"},"direction":"ASCENDING"},
             {"field":{"fieldPath":"a"},"direction":"DESCENDING"}])"},
        {"a field, then the document id descending",
         o.orderBy("a").orderBy(FieldPath::documentId(), true),
         {"p5", "p6", "p3", "p2", "p1", "p4"},
         R"([{"field":{"fieldPath":"a"},"direction":"ASCENDING"},
             {"field":{"fieldPath":"__name__"},"direction":"DESCENDING"}])"},
        {"an equality filter and two orders",
         o.where("b", "x").orderBy("a", true).orderBy(FieldPath::documentId()),
         {"p4", "p1", "p3"},
         R"([{"field":{"fieldPath":"a"},"direction":"DESCENDING"},
             {"field":{"fieldPath":"__name__"},"direction":"ASCENDING"}])"},
        {"a limit after two orders", o.orderBy("a").orderBy("b").limit(2), {"p5", "p1"},
         R"([{"field":{"fieldPath":"a"},"direction":"ASCENDING"},
             {"field":{"fieldPath":"b"},"direction":"ASCENDING"}])"},
    };
    // Only the orders are compared on the wire. The equality filter and the limit of the last
    // cases show in the ids alone.
    checkQueries(cases, "orderBy");
}

TEST_P(ClientLibraryTest, EqualityWithNullOrNaNMatchesTheNullOrNaNFields) {
    // NaN is unequal even to itself, so an ordinary comparison of values would find none of these
    // documents.
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    put("n/null", {{"v", nullptr}, {"k", "x"}});
    put("n/nan", {{"v", kNaN}, {"k", "x"}});
    put("n/nullOther", {{"v", nullptr}, {"k", "y"}});
    put("n/nanOther", {{"v", kNaN}, {"k", "y"}});
    // From here on come the near misses: zero, the text "null", a document without v, and v found
    // only inside m. None of them may match a filter on the top-level v.
    put("n/zero", {{"v", 0}, {"k", "x"}});
    put("n/real", {{"v", 1.5}});
    put("n/text", {{"v", "null"}});
    put("n/missing", {{"k", "x"}});
    put("n/nested", {{"m", Map{{"v", nullptr}}}});
    put("n/nestedNaN", {{"m", Map{{"v", kNaN}}}});
    auto n = db().collection("n");
    // A single filter is sent bare, while two are wrapped in an AND in the order in which they
    // were chained. In the last case both null documents match, and k descending puts "y" before
    // "x", so the limit of 1 keeps nullOther.
    const std::vector<QueryCase> cases = {
        {"null", n.where("v", Value()), {"null", "nullOther"},
         R"({"unaryFilter":{"op":"IS_NULL","field":{"fieldPath":"v"}}})"},
        {"NaN", n.where("v", kNaN), {"nan", "nanOther"},
         R"({"unaryFilter":{"op":"IS_NAN","field":{"fieldPath":"v"}}})"},
        {"null in a nested field", n.where("m.v", Value()), {"nested"},
         R"({"unaryFilter":{"op":"IS_NULL","field":{"fieldPath":"m.v"}}})"},
        {"NaN in a nested field", n.where("m.v", kNaN), {"nestedNaN"},
         R"({"unaryFilter":{"op":"IS_NAN","field":{"fieldPath":"m.v"}}})"},
        {"null beside an equality", n.where("v", Value()).where("k", "x"), {"null"},
         R"({"compositeFilter":{"op":"AND","filters":[
              {"unaryFilter":{"op":"IS_NULL","field":{"fieldPath":"v"}}},
              {"fieldFilter":{"field":{"fieldPath":"k"},"op":"EQUAL",
                              "value":{"stringValue":"x"}}}]}})"},
        {"an equality beside NaN", n.where("k", "y").where("v", kNaN), {"nanOther"},
         R"({"compositeFilter":{"op":"AND","filters":[
              {"fieldFilter":{"field":{"fieldPath":"k"},"op":"EQUAL",
                              "value":{"stringValue":"y"}}},
              {"unaryFilter":{"op":"IS_NAN","field":{"fieldPath":"v"}}}]}})"},
        {"null with an order and a limit", n.where("v", Value()).orderBy("k", true).limit(1),
         {"nullOther"}, R"({"unaryFilter":{"op":"IS_NULL","field":{"fieldPath":"v"}}})"},
    };
    checkQueries(cases, "where");

    // A listener sees the same documents.
    conformance::QueryRecorder rec;
    // Declared after rec, the registration is destroyed before the recorder whose callbacks it was
    // given.
    auto reg = n.where("v", Value()).addSnapshotListener(rec.onNext(), rec.onError());
    // Fatal, because the ids below mean nothing until a first result has arrived.
    ASSERT_TRUE(rec.waitForResults(1));
    EXPECT_EQ(rec.lastIds(), (Ids{"null", "nullOther"}));
}

// A dotted text cannot name these fields (it is refused), but a path given by its segments
// can: it is sent quoted.
TEST_P(ClientLibraryTest, FieldNamesWithReservedCharactersAreReachedBySegments) {
    put("r/p1", {{"a~b", 1}, {"m", Map{{"x/y", 2}, {"[0]", "z"}}}});
    put("r/p2", {{"a~b", 1}, {"m", Map{{"x/y", 1}}}});
    put("r/p3", {{"a~b", 2}, {"m", Map{{"x/y", 3}}}});
    auto r = db().collection("r");
    // Quoting goes by segment: m stays bare, [0] gets backquotes, and the dot between them stays
    // outside the quotes. The integer 1 appears as the text "1", the JSON form of 64-bit integers.
    const std::vector<QueryCase> filters = {
        {"a top-level name with \"~\"", r.where(FieldPath::fromSegments({"a~b"}), 1),
         {"p1", "p2"},
         R"({"fieldFilter":{"field":{"fieldPath":"`a~b`"},"op":"EQUAL",
                            "value":{"integerValue":"1"}}})"},
        {"a nested name with \"[\" and \"]\"", r.where(FieldPath::fromSegments({"m", "[0]"}), "z"),
         {"p1"},
         R"({"fieldFilter":{"field":{"fieldPath":"m.`[0]`"},"op":"EQUAL",
                            "value":{"stringValue":"z"}}})"},
    };
    checkQueries(filters, "where");
    // The values of x/y are 2, 1 and 3 for p1, p2 and p3, so descending order gives p3, p1, p2.
    const std::vector<QueryCase> orders = {
        {"a nested name with \"/\"", r.orderBy(FieldPath::fromSegments({"m", "x/y"}), true),
         {"p3", "p1", "p2"},
         R"([{"field":{"fieldPath":"m.`x/y`"},"direction":"DESCENDING"}])"},
    };
    checkQueries(orders, "orderBy");
}

// TEST_P only defines the tests: without an instantiation of the suite they would run against no
// backend.
CONFORMANCE_SUITE(ClientLibraryTest);

}  // namespace
