// Queries: equality filters (on fields and on the document id), number kinds, the default
// document-id order, ordering by a field across value types, limits, and which collection a
// document belongs to; and reading a result one document at a time.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "conformance_fixture.h"

namespace {

using cloud::Array;
using cloud::Map;
using cloud::Timestamp;
using cloud::Value;
using conformance::ConformanceTest;
using testsupport::await;
using Ids = std::vector<std::string>;

// Writes small sets of documents through the fixture's put, queries them through db().collection()
// and compares the ids or contents that come back with literal lists. The lists are ordered
// vectors, so a comparison fails on a wrong order as well as on a missing or extra document.
// Several tests keep a table of named cases and run it in one loop, where SCOPED_TRACE tells which
// case failed. Collection names such as nums and mixed are reused by tests with different
// documents, so the expectations hold only when a test starts without the documents of another.
class QueryTest : public ConformanceTest {};

TEST_P(QueryTest, EqualityOnOneFieldTwoFieldsAndTheDocumentId) {
    put("sales/s1", {{"kind", "cash"}, {"branch", "b1"}, {"n", 1}});
    put("sales/s2", {{"kind", "credit"}, {"branch", "b1"}, {"n", 2}});
    put("sales/s3", {{"kind", "cash"}, {"branch", "b2"}, {"n", 3}});
    put("sales/s4", {{"kind", "cash"}, {"branch", "b1"}, {"n", 4}, {"m", Map{{"tag", "x"}}}});
    // Has no "kind" at all, so a filter on that field must pass it over even though its branch
    // equals that of s1 and s4.
    put("sales/s5", {{"branch", "b1"}});
    auto sales = db().collection("sales");

    struct Case {
        const char* name;
        cloud::Query query;
        Ids expected;
    };
    // No case sets an order, so the expected ids stand in document-id order.
    const Case cases[] = {
        {"one field", sales.where("kind", "cash"), {"s1", "s3", "s4"}},
        {"two fields", sales.where("kind", "cash").where("branch", "b1"), {"s1", "s4"}},
        {"two fields, no match", sales.where("kind", "credit").where("branch", "b2"), {}},
        {"a value nobody has", sales.where("kind", "cheque"), {}},
        {"a field nobody has", sales.where("colour", "red"), {}},
        {"a nested field", sales.where("m.tag", "x"), {"s4"}},
        {"the document id", sales.whereDocumentId("s3"), {"s3"}},
        {"a missing document id", sales.whereDocumentId("s9"), {}},
        {"the document id and a field", sales.whereDocumentId("s3").where("kind", "cash"), {"s3"}},
        {"the document id and a field that differs",
         sales.whereDocumentId("s2").where("kind", "cash"),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(c.query), c.expected);
    }
    // Results carry the whole document.
    auto docs = contents(sales.whereDocumentId("s4"));
    // Stops the test here on an empty result, because the next check indexes docs[0].
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].second,
              (Map{{"kind", "cash"}, {"branch", "b1"}, {"n", 4}, {"m", Map{{"tag", "x"}}}}));
}

TEST_P(QueryTest, NumbersMatchByValueAcrossKindsAndNothingElseMatchesAcrossTypes) {
    // NaN compares unequal to itself under IEEE rules, so a plain == inside the store would find
    // nothing for this filter; the last case expects the "nan" document all the same.
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    put("nums/int1", {{"n", 1}});
    put("nums/real1", {{"n", 1.0}});
    put("nums/int2", {{"n", 2}});
    put("nums/half", {{"n", 0.5}});
    put("nums/text1", {{"n", "1"}});
    put("nums/true", {{"n", true}});
    put("nums/textTrue", {{"n", "true"}});
    put("nums/null", {{"n", nullptr}});
    put("nums/nan", {{"n", kNaN}});
    // Above 2^53 a double cannot hold every integer: 2^53+1 converted to double rounds to 2^53. A
    // store that compared by converting the integer would let "p53plus1" match the real 2^53, so
    // these three documents force an exact comparison.
    put("nums/p53int", {{"n", int64_t{9007199254740992}}});
    put("nums/p53real", {{"n", 9007199254740992.0}});
    put("nums/p53plus1", {{"n", int64_t{9007199254740993}}});
    // The same trap at the upper end: 2^63-1 rounds to 2^63 as a double, so "max" and "p63real"
    // would look equal after a conversion although they differ by one.
    put("nums/max", {{"n", kMax}});
    put("nums/p63real", {{"n", 9223372036854775808.0}});
    // Lacks "n", which is not the same as holding null: the null filter must return "null" and
    // leave this one out.
    put("nums/none", {{"other", 1}});
    auto nums = db().collection("nums");

    struct Case {
        const char* name;
        Value filter;
        Ids expected;  // in document-id order
    };
    const Case cases[] = {
        {"integer 1 matches 1 and 1.0", 1, {"int1", "real1"}},
        {"real 1.0 matches 1 and 1.0", 1.0, {"int1", "real1"}},
        {"integer 2", 2, {"int2"}},
        {"real 0.5", 0.5, {"half"}},
        {"integer 2^53+1 does not match real 2^53", int64_t{9007199254740993}, {"p53plus1"}},
        {"real 2^53 matches integer 2^53 only", 9007199254740992.0, {"p53int", "p53real"}},
        {"integer 2^53", int64_t{9007199254740992}, {"p53int", "p53real"}},
        {"int64 maximum does not match real 2^63", kMax, {"max"}},
        {"real 2^63 does not match int64 maximum", 9223372036854775808.0, {"p63real"}},
        {"text \"1\" does not match 1", "1", {"text1"}},
        {"true does not match \"true\"", true, {"true"}},
        {"\"true\" does not match true", "true", {"textTrue"}},
        {"false matches nothing here", false, {}},
        {"null matches the null field only (is-null)", Value(), {"null"}},
        {"NaN matches the NaN field only (is-NaN)", kNaN, {"nan"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(nums.where("n", c.filter)), c.expected);
    }
}

TEST_P(QueryTest, DefaultOrderIsDocumentIdInUtf8ByteOrder) {
    // In byte order "ｚ" (U+FF5A) sorts before "😀" (U+1F600); in UTF-16 order it would not.
    const Ids inOrder = {"10", "9", "A", "Z", "_", "a", "é", "ｚ", "😀"};
    // A shuffled order, so that a store returning documents as they were written cannot pass.
    const Ids written = {"a", "é", "10", "😀", "Z", "_", "ｚ", "9", "A"};
    for (const auto& id : written)
        put("ids/" + id, {{"kind", "x"}, {"id", id}});
    // Differs in "kind", so it is absent from the filtered query and present in the unfiltered
    // one.
    put("ids/other", {{"kind", "y"}});
    // The last two ids tell the encodings apart: in UTF-8 "ｚ" begins with byte EF and "😀" with F0,
    // while in UTF-16 "😀" begins with the surrogate D83D, which is below FF5A.
    EXPECT_EQ(ids(db().collection("ids").where("kind", "x")), inOrder);
    auto all = ids(db().collection("ids"));
    Ids expectedAll = inOrder;
    // Index 6 is the place of "é" in inOrder, so it has to move if ids are added to or removed
    // from the front of that list.
    expectedAll.insert(expectedAll.begin() + 6, "other");  // after "a", before "é"
    EXPECT_EQ(all, expectedAll);
    // Ids compare as text, so "10" precedes "9", and the limit cuts the list after that ordering.
    EXPECT_EQ(ids(db().collection("ids").where("kind", "x").limit(3)), (Ids{"10", "9", "A"}));
}

TEST_P(QueryTest, OrderByFieldAcrossTypesInTheDocumentedOrder) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Written out of order; ids chosen so that a wrong tie (2^53+1 seen as a real) shows.
    struct Doc {
        std::string id;
        Value v;
    };
    // This table is both the data and the expected order. Equal numbers fall back to the id:
    // "n1int" before "n1real", "p53i" before "p53r". If 2^53+1 were rounded to a double it would
    // tie with those two, and its id "p53i1" would put it between them instead of after "p53r".
    const std::vector<Doc> ascending = {
        {"null", Value()},
        {"false", false},
        {"true", true},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"minusInf", -kInf},
        {"int64min", std::numeric_limits<int64_t>::min()},
        {"minus1.5", -1.5},
        {"int0", 0},
        {"half", 0.5},
        {"n1int", 1},
        {"n1real", 1.0},
        {"int2", 2},
        {"p53i", int64_t{9007199254740992}},
        {"p53r", 9007199254740992.0},
        {"p53i1", int64_t{9007199254740993}},
        {"int64max", std::numeric_limits<int64_t>::max()},
        {"big", 1e300},
        {"plusInf", kInf},
        {"tsEarly", Timestamp::fromMicrosecondsSinceEpoch(-5)},
        {"tsLate", Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'001)},
        {"textEmpty", ""},
        {"textB", "B"},
        {"texta", "a"},
        {"textab", "ab"},
        {"textE", "é"},
        {"textZ", "ｚ"},
        {"textSmile", "😀"},
        {"array", Array{1, 2}},
        {"map", Map{{"a", 1}}},
    };
    ASSERT_NE(ascending.size() % 7, 0u) << "the stride below must be prime to the count";
    for (size_t i = 0; i < ascending.size(); ++i) {
        // Steps through the table by 7 modulo its length of 29, giving indexes 0, 7, 14, 21, 28, 6
        // and so on. As 7 does not divide 29, each index comes up exactly once, so every row is
        // written and neighbours are not written one after the other.
        const auto& d = ascending[(i * 7) % ascending.size()];
        put("mixed/" + d.id, {{"v", d.v}});
    }
    // Ordering by a field leaves out documents without it. This one has no "v", and the next has a
    // "v" only inside the map "w", which must not count as the top-level field.
    put("mixed/lacking", {{"w", 1}});
    put("mixed/nested", {{"w", Map{{"v", 1}}}});

    Ids up;
    for (const auto& d : ascending)
        up.push_back(d.id);
    // Descending is the exact reverse, ties included: "n1real" then comes before "n1int".
    Ids down(up.rbegin(), up.rend());
    EXPECT_EQ(ids(db().collection("mixed").orderBy("v")), up);
    EXPECT_EQ(ids(db().collection("mixed").orderBy("v", true)), down);
    // The values come back with the documents, in the same order.
    auto docs = contents(db().collection("mixed").orderBy("v"));
    // The loop below indexes ascending and up by the position in docs, so the sizes must agree
    // first.
    ASSERT_EQ(docs.size(), ascending.size());
    // The "nan" row passes only if Value's equality treats two NaN values as equal, unlike a
    // comparison of bare doubles.
    for (size_t i = 0; i < docs.size(); ++i)
        EXPECT_EQ(docs[i].second.get("v"), ascending[i].v) << up[i];
}

TEST_P(QueryTest, TiesAreBrokenByIdInTheDirectionOfTheOrdering) {
    put("ties/b", {{"v", 1}});
    // A real 1.0 ties with the integer 1 of b and c, so the id decides among all three.
    put("ties/a", {{"v", 1.0}});
    put("ties/d", {{"v", 2}});
    put("ties/c", {{"v", 1}});
    put("ties/e", {{"v", 0}});
    EXPECT_EQ(ids(db().collection("ties").orderBy("v")), (Ids{"e", "a", "b", "c", "d"}));
    // The id order turns round with the field order: c, b, a rather than a, b, c. The limit of two
    // below therefore keeps c, not a, after d.
    EXPECT_EQ(ids(db().collection("ties").orderBy("v", true)), (Ids{"d", "c", "b", "a", "e"}));
    EXPECT_EQ(ids(db().collection("ties").orderBy("v", true).limit(2)), (Ids{"d", "c"}));
}

TEST_P(QueryTest, FilterOrderAndLimitTogether) {
    for (int i = 0; i < 10; ++i) {
        Map m{{"kind", i % 2 == 0 ? "even" : "odd"}, {"meta", Map{{"third", i % 3 == 2}}}};
        // The values fall as the ids rise (k0 has 100, k9 has 10), so ascending "n" is descending
        // id and a result left in id order cannot pass. k4 is even, so it matches that filter and
        // drops out only when ordering by "n".
        if (i != 4)
            m.set("n", 100 - i * 10);  // k4 lacks the ordered field
        put("nums/k" + std::to_string(i), m);
    }
    auto c = db().collection("nums");
    struct Case {
        const char* name;
        cloud::Query query;
        Ids expected;
    };
    // A limit applied too early would show. The first ids include documents the filters reject,
    // and "meta.third" holds for k2, k5 and k8 alone: cutting to one after that filter but before
    // "odd" would keep k2 and then return nothing, where k5 is expected.
    const Case cases[] = {
        {"equality and ascending order on another field",
         c.where("kind", "even").orderBy("n"),
         {"k8", "k6", "k2", "k0"}},
        {"equality and descending order",
         c.where("kind", "even").orderBy("n", true),
         {"k0", "k2", "k6", "k8"}},
        {"limit after filter and order",
         c.where("kind", "even").orderBy("n").limit(2),
         {"k8", "k6"}},
        {"limit after filter and descending order",
         c.where("kind", "odd").orderBy("n", true).limit(3),
         {"k1", "k3", "k5"}},
        {"limit without order takes the first ids", c.where("kind", "odd").limit(2), {"k1", "k3"}},
        {"limit larger than the result",
         c.where("kind", "even").orderBy("n").limit(50),
         {"k8", "k6", "k2", "k0"}},
        {"limit one", c.orderBy("n").limit(1), {"k9"}},
        {"order without filter leaves out the document lacking the field",
         c.orderBy("n", true).limit(4),
         {"k0", "k1", "k2", "k3"}},
        {"a filter that matches nothing", c.where("kind", "none").orderBy("n").limit(1), {}},
        {"limit after a filter on a nested field",
         c.where("meta.third", true).limit(2),
         {"k2", "k5"}},
        {"limit after a nested and a top-level filter",
         c.where("meta.third", true).where("kind", "odd").limit(1),
         {"k5"}},
        {"limit after a nested filter and an order",
         c.where("meta.third", true).orderBy("n").limit(1),
         {"k8"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        EXPECT_EQ(ids(cs.query), cs.expected);
    }
}

TEST_P(QueryTest, ACollectionHoldsOnlyItsOwnDocuments) {
    put("shops/a", {{"k", 1}});
    put("shops/b", {{"k", 1}});
    put("shops/a/orders/o1", {{"k", 1}});
    put("shops/ghost/orders/o2", {{"k", 1}});  // its parent document never existed
    put("shopsx/c", {{"k", 1}});               // a collection whose name extends "shops"
    put("shop/d", {{"k", 1}});
    put("orders/o9", {{"k", 1}});  // top-level namesake of the subcollection
    put("users/u1/orders/x", {{"k", 1}});
    put("users/u2/orders/y", {{"k", 1}});
    put("gone/g1", {{"k", 1}});
    // Leaves a collection whose sole document has been removed; it must read as empty, like one
    // that was never written.
    await(db().doc("gone/g1").remove());

    struct Case {
        const char* collection;
        Ids expected;
    };
    // "users" is empty although u1 and u2 have subcollections, because no document was written at
    // users/u1 or users/u2 themselves.
    const Case cases[] = {
        {"shops", {"a", "b"}},
        {"shops/a/orders", {"o1"}},
        {"shops/ghost/orders", {"o2"}},
        {"shops/b/orders", {}},
        {"orders", {"o9"}},
        {"users/u1/orders", {"x"}},
        {"users/u2/orders", {"y"}},
        {"users", {}},
        {"nothing", {}},
        {"gone", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collection);
        EXPECT_EQ(ids(db().collection(c.collection)), c.expected);
        // Every document here has "k" equal to 1, so neither this filter nor the ordering below
        // may change the result; both must keep to the collection just as the plain query does.
        EXPECT_EQ(ids(db().collection(c.collection).where("k", 1)), c.expected);
        EXPECT_EQ(ids(db().collection(c.collection).orderBy("k")), c.expected);
        // Each result leads back to its own document.
        auto snap = await(db().collection(c.collection).get());
        for (const auto& d : snap.docs()) {
            // For the subcollection case this gives "shops/a/orders/o1", so the reference must
            // carry the full path and not just the last collection name.
            EXPECT_EQ(d.reference().path(), std::string(c.collection) + "/" + d.id());
            EXPECT_TRUE(d.exists());
        }
    }
}

// Queries must see the latest content after every kind of write, not an older copy of it.
TEST_P(QueryTest, QueriesFollowEveryKindOfWrite) {
    // Built before anything is written and reused throughout, so each ids() call has to run the
    // query afresh.
    auto q = db().collection("live");
    auto ref = db().doc("live/d");
    put("live/d", {{"s", "old"}, {"m", Map{{"t", 1}}}});
    EXPECT_EQ(ids(q.where("s", "old")), Ids{"d"});

    // The dotted key changes "t" inside "m", so both the old top-level and the old nested value
    // must stop matching.
    await(ref.update({{"s", "updated"}, {"m.t", 2}}));
    EXPECT_EQ(ids(q.where("s", "old")), Ids{});
    EXPECT_EQ(ids(q.where("s", "updated")), Ids{"d"});
    EXPECT_EQ(ids(q.where("m.t", 1)), Ids{});
    EXPECT_EQ(ids(q.where("m.t", 2)), Ids{"d"});

    // A merge touches the fields it is given, so "m.t" must still match 2 afterwards.
    await(ref.set({{"s", "merged"}}, cloud::SetOptions::Merge()));
    EXPECT_EQ(ids(q.where("s", "updated")), Ids{});
    EXPECT_EQ(ids(q.where("s", "merged")), Ids{"d"});
    EXPECT_EQ(ids(q.where("m.t", 2)), Ids{"d"});

    // Once "s" is deleted the document leaves an ordering by "s" but stays in one by "m.t".
    await(ref.update({{"s", Value::deleteField()}}));
    EXPECT_EQ(ids(q.where("s", "merged")), Ids{});
    EXPECT_EQ(ids(q.orderBy("s")), Ids{});
    EXPECT_EQ(ids(q.orderBy("m.t")), Ids{"d"});

    // A set without merge replaces the whole document, so "m.t" goes although it is not mentioned.
    await(ref.set({{"x", 1}}));
    EXPECT_EQ(ids(q.where("m.t", 2)), Ids{});
    EXPECT_EQ(ids(q.where("x", 1)), Ids{"d"});

    await(ref.remove());
    EXPECT_EQ(ids(q.where("x", 1)), Ids{});
    EXPECT_EQ(ids(q), Ids{});
}

// A result read one document at a time holds what get() returns, in its order, however the
// documents' fields differ from one to the next (the embedded store decodes every document
// into one reused map).
TEST_P(QueryTest, AResultReadOneDocumentAtATimeIsTheResultOfGet) {
    put("mixed/a", {{"kind", "cash"}, {"note", "a fairly long note that needs room"}, {"n", 1}});
    put("mixed/b", {{"kind", "cash"}, {"note", 7}, {"n", 2.5}});
    put("mixed/c", {{"n", 3}, {"kind", "cash"}});
    put("mixed/d", {{"kind", "credit"}});
    put("mixed/e", {{"kind", "cash"}, {"note", "x"}, {"n", 5}, {"m", Map{{"t", "y"}}},
                    {"list", Array{Value("p"), Value(2)}}});
    // Follows e in id order and has none of its "n", "m" or "list", so a field left over from the
    // previous document would show up here.
    put("mixed/f", {{"kind", "cash"}, {"note", ""}});
    auto mixed = db().collection("mixed");
    // Lets a query order by id explicitly. Descending with a limit of three over the "cash"
    // documents a, b, c, e and f, it yields f, e, c.
    const auto byId = cloud::FieldPath::documentId();
    const cloud::Query queries[] = {
        mixed,
        mixed.where("kind", "cash"),
        mixed.where("kind", "cash").where("note", "x"),
        mixed.whereDocumentId("c"),
        mixed.limit(2),
        mixed.where("kind", "cash").limit(3),
        mixed.where("kind", "cash").orderBy(byId, true).limit(3),
        mixed.orderBy("n", true),
        mixed.where("kind", "nobody"),
    };
    for (const auto& query : queries) {
        // Gives the index of the query in the array; this works because the loop variable is a
        // reference to the element and not a copy.
        SCOPED_TRACE(&query - queries);
        std::vector<std::pair<std::string, Map>> visited;
        // Copies the id and the map, since the references it is handed need not stay valid or
        // unchanged after the call returns.
        cloud::DocumentVisitor visit = [&](const std::string& id, const Map& data) {
            visited.emplace_back(id, data);
        };
        // The visitor fills visited by reference, so the loop over the documents has to finish
        // before the comparison.
        await(query.forEach(std::move(visit)));
        EXPECT_EQ(visited, contents(query));
    }
}

CONFORMANCE_SUITE(QueryTest);

}  // namespace
