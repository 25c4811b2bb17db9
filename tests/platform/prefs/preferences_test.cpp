// Values in and out of the store, and the file they live in.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "prefs/preferences.h"
#include "prefs_fixture.h"
#include "support/await.h"

using prefs::Preferences;
using prefstest::Json;
using testsupport::await;

namespace {

// Writes texts and integers through a store, then reads them back from the same store, from a
// second store opened on the same path, and from the raw JSON. Reading through a second store
// shows what reached the file and not just memory. The writes are tasks, so a test awaits them
// before it opens that second store or parses the file.
class PreferencesTest : public prefstest::PrefsFixture {};

// A page cache of a few megabytes: non-ASCII, quotes, backslashes and newlines throughout.
std::string largeText() {
    // With a five-digit id a record takes about 84 bytes in UTF-8, comma included, so 60000
    // records come to about 5 MB. That is above the 4 MiB the round-trip test asks for.
    std::string text = "[";
    for (int i = 0; i < 60000; ++i) {
        if (i)
            text += ',';
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"Çay \\\"demlik\\\" №" +
                std::to_string(i) + " — 日本語 🧾\",\"path\":\"C:\\\\x\\ny\"}";
    }
    text += "]";
    return text;
}

TEST_F(PreferencesTest, TextsSurviveRoundTripAndRestart) {
    // The control-and-nul case passes its length because a plain C string would end at the NUL: 12
    // bytes come before it, then the NUL and `end` make 16.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"plain", "dark"},
        {"non-ascii", "Grüße, İstanbul — 日本 🧾 \u00a0"},
        {"json-record", R"({"name":"Shop \"A\"","lines":["a\\b","c\nd"]})"},
        {"control-and-nul", std::string("tab\tbell\x07nul\0end", 16)},
        {"large", largeText()},
    };
    // Reads the last case, so `large` must stay at the end of the list.
    ASSERT_GT(cases.back().second.size(), 4u * 1024 * 1024);

    auto store = open();
    for (const auto& [key, value] : cases) {
        await(store->setString(key, value));
        EXPECT_EQ(store->getString(key), value) << key;
    }
    auto reopened = open();
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(reopened->getString(key), value) << key;
    }
}

TEST_F(PreferencesTest, IntegersSurviveRoundTripAndRestart) {
    // 2^53 + 1 is 9007199254740993, which a double cannot hold; a detour through a real would
    // bring back 9007199254740992. The min and max cases cover both ends of the range.
    const std::vector<std::pair<std::string, int64_t>> cases = {
        {"zero", 0},
        {"negative", -1},
        {"min", std::numeric_limits<int64_t>::min()},
        {"max", std::numeric_limits<int64_t>::max()},
        {"beyond-double", (int64_t(1) << 53) + 1},
    };
    auto store = open();
    for (const auto& [key, value] : cases) {
        await(store->setInt(key, value));
        EXPECT_EQ(store->getInt(key), value) << key;
    }
    auto reopened = open();
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(reopened->getInt(key), value) << key;
    }
    // Stored as JSON integers, not as texts or reals.
    const Json file = prefstest::readJson(filePath());
    EXPECT_TRUE(file.at("app.min").is_number_integer());
    EXPECT_EQ(file.at("app.max").get<int64_t>(), std::numeric_limits<int64_t>::max());
}

TEST_F(PreferencesTest, ReadsOfAbsentKeysOrTheOtherTypeAreNone) {
    auto store = open();
    await(store->setString("text", "42"));
    await(store->setInt("number", 42));

    // Reads do not convert: the text "42" is not parsed to a number, and the number 42 is not
    // turned into text.
    EXPECT_EQ(store->getInt("text"), std::nullopt);
    EXPECT_EQ(store->getString("number"), std::nullopt);
    EXPECT_EQ(store->getString("absent"), std::nullopt);
    EXPECT_EQ(store->getInt("absent"), std::nullopt);

    // A later write of the other type replaces the value and its type.
    await(store->setInt("text", 7));
    EXPECT_EQ(store->getInt("text"), 7);
    EXPECT_EQ(store->getString("text"), std::nullopt);
    EXPECT_EQ(open()->getInt("text"), 7);
}

TEST_F(PreferencesTest, FileHoldsPrefixedKeysAndKeepsEntriesItDoesNotUse) {
    prefstest::writeBytes(filePath(), R"({
        "foreign": "left alone",
        "app.real": 1.5,
        "app.flag": true,
        "app.huge": 18446744073709551615,
        "app.record": {"nested": [1, "two", null]},
        "app.list": [1, 2],
        "app.nothing": null,
        "app.negative": -5,
        "app.name": "Shop"
    })");
    auto store = open();
    // Callers leave out the `app.` prefix that the file carries. An entry without it is out of
    // reach, and asking for "app.name" does not find the entry that "name" finds.
    EXPECT_EQ(store->getString("foreign"), std::nullopt);
    EXPECT_EQ(store->getString("app.name"), std::nullopt);
    EXPECT_EQ(store->getString("name"), "Shop");
    EXPECT_EQ(store->getInt("negative"), -5);
    // None of these is a text or an integer in the int64_t range. `huge` is 2^64 - 1, above the
    // largest int64_t, and must read as none instead of wrapping to -1.
    for (const char* key : {"real", "flag", "huge", "record", "list", "nothing"}) {
        EXPECT_EQ(store->getInt(key), std::nullopt) << key;
        EXPECT_EQ(store->getString(key), std::nullopt) << key;
    }

    // One write adds a key and the next replaces one, so the file is written with the unused
    // entries in it both times.
    await(store->setString("theme", "dark"));
    await(store->setString("name", "Shop 2"));

    const Json expected = Json::parse(R"({
        "foreign": "left alone",
        "app.real": 1.5,
        "app.flag": true,
        "app.huge": 18446744073709551615,
        "app.record": {"nested": [1, "two", null]},
        "app.list": [1, 2],
        "app.nothing": null,
        "app.negative": -5,
        "app.name": "Shop 2",
        "app.theme": "dark"
    })");
    // Comparing the dumped text checks order too. ordered_json keeps members as they stand in the
    // file, so the changed `app.name` must keep its place and the new `app.theme` must come last.
    EXPECT_EQ(prefstest::readJson(filePath()).dump(), expected.dump());
}

TEST_F(PreferencesTest, RemoveDeletesFromStoreAndFile) {
    auto store = open();
    await(store->setString("gone", "x"));
    await(store->setInt("kept", 3));

    await(store->remove("gone"));
    EXPECT_EQ(store->getString("gone"), std::nullopt);
    EXPECT_EQ(store->getInt("kept"), 3);
    // Removing a key that was not stored must complete without an exception.
    await(store->remove("never-there"));

    const Json file = prefstest::readJson(filePath());
    EXPECT_FALSE(file.contains("app.gone"));
    EXPECT_EQ(open()->getString("gone"), std::nullopt);
    EXPECT_EQ(open()->getInt("kept"), 3);
}

TEST_F(PreferencesTest, WritesStartedTogetherApplyInCallOrder) {
    auto store = open();
    // All three tasks start before one is awaited, so the awaits below do not put them in order;
    // the store has to. If the first write landed last, "first" would remain in memory or in the
    // file.
    auto first = store->setString("k", "first");
    auto second = store->setString("k", "second");
    auto removal = store->remove("other");
    await(std::move(first));
    await(std::move(second));
    await(std::move(removal));
    EXPECT_EQ(store->getString("k"), "second");
    EXPECT_EQ(open()->getString("k"), "second");
}

TEST_F(PreferencesTest, WriteCompletesAfterCallerDropsStore) {
    auto store = open();
    auto write = store->setInt("k", 9);
    // Gives up the test's own reference while the write may still be running. The task must finish
    // without it, and the value must be in the file afterwards.
    store.reset();
    await(std::move(write));
    EXPECT_EQ(open()->getInt("k"), 9);
}

}  // namespace
