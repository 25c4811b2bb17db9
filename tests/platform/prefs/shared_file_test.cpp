// A file shared with other processes and other users' eyes: edits on current content, one
// instance a folder, owner-only modes, and stored text that would crash or block a start.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "prefs/app_data.h"
#include "prefs/instance_lock.h"
#include "prefs/json_depth.h"
#include "prefs/preferences.h"
#include "prefs_fixture.h"
#include "support/await.h"

using prefs::Preferences;
using testsupport::await;

namespace {

class SharedFileTest : public prefstest::PrefsFixture {};

TEST_F(SharedFileTest, EditChangesCurrentContentInOneWriteOrNotAtAll) {
    auto store = open();
    await(store->setString("list", "a"));
    // Another process adds a key behind this store's back.
    auto other = open();
    await(other->setString("other", "kept"));

    // The callback sees "a" and stores "ab". The key "other", written through a second store after
    // this one was opened, must survive, so the edit cannot simply write back what this store
    // first loaded.
    await(store->edit([](Preferences::Editor& e) {
        e.setString("list", *e.getString("list") + "b");
        e.setString("second", "x");
        // Removing a key that was never set is allowed and does not spoil the rest of the edit.
        e.remove("gone");
    }));
    auto reopened = open();
    EXPECT_EQ(reopened->getString("list"), "ab");
    EXPECT_EQ(reopened->getString("second"), "x");
    EXPECT_EQ(reopened->getString("other"), "kept");

    const QByteArray before = prefstest::readBytes(filePath());
    // The throw comes after a value was already set in the editor, so that value has to be
    // discarded. The exception reaches the awaiting caller with its own type.
    EXPECT_THROW(await(store->edit([](Preferences::Editor& e) {
                     e.setString("list", "half");
                     throw std::runtime_error("refused");
                 })),
                 std::runtime_error);
    // Compared byte by byte, so any trace of the abandoned edit in the file shows; the next line
    // checks the same for the values in memory.
    EXPECT_EQ(prefstest::readBytes(filePath()), before);
    EXPECT_EQ(store->getString("list"), "ab");
}

// Writes run on the store's writer thread: those asked for together are stored in the order
// they were asked for, and a large text goes to the file and back whole.
TEST_F(SharedFileTest, WritesAskedForTogetherKeepTheirOrder) {
    auto store = open();
    std::string large;
    // Adds up to about 2.5 MB, full of quotes and line breaks that JSON has to escape.
    for (int i = 0; i < 200000; ++i)
        large += "{\"n\":" + std::to_string(i) + "}\n";
    // The tasks are collected first and awaited later, so all the writes are asked for before the
    // first one is waited on.
    std::vector<QCoro::Task<void>> writes;
    for (int i = 0; i < 20; ++i)
        writes.push_back(store->setString("n", std::to_string(i)));
    writes.push_back(store->setString("large", large));
    writes.push_back(store->edit([](Preferences::Editor& e) {
        // Must see the result of the twenty writes before it: n ends at "19", which becomes "19
        // then edited". Run any earlier, it would find another number or no value at all.
        e.setString("n", std::string(*e.peekString("n")) + " then edited");
    }));
    writes.push_back(store->setInt("count", 3));
    for (auto& write : writes)
        await(std::move(write));
    EXPECT_EQ(store->getString("n"), "19 then edited");
    auto reopened = open();
    EXPECT_EQ(reopened->getString("n"), "19 then edited");
    EXPECT_EQ(reopened->getString("large"), large);
    EXPECT_EQ(reopened->getInt("count"), 3);
}

// A folder already held gives a null pointer, even to a second attempt in the same process.
// Destroying the lock object releases the folder.
TEST_F(SharedFileTest, OnlyOneInstanceHoldsAFolder) {
    auto first = prefs::InstanceLock::tryAcquire(folder());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(prefs::InstanceLock::tryAcquire(folder()), nullptr);
    first.reset();
    EXPECT_NE(prefs::InstanceLock::tryAcquire(folder()), nullptr) << "free once released";
}

// With umask 022, default modes would come out as 0644 for a file and 0755 for a folder, so 0600
// and 0700 can only come from the store. The umask belongs to the whole process and is put back
// before the checks.
TEST_F(SharedFileTest, FoldersAndFileAreOwnerOnlyFromTheStart) {
    // Even a permissive umask must not open them to others.
    const mode_t previous = ::umask(022);
    // Neither level exists yet, so the store has to create both, and both are checked.
    const QString nested = QDir(folder()).filePath(QStringLiteral("a/b"));
    auto store = Preferences::openForTesting(QDir(nested).filePath("preferences.json"));
    await(store->setString("theme", "dark"));
    ::umask(previous);

    const auto modeOf = [](const QString& path) {
        // Zeroed first, so that a failed stat yields mode 0 instead of garbage; the mask then
        // drops the file type bits.
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_mode & 0777;
    };
    EXPECT_EQ(modeOf(store->filePath()), 0600u);
    EXPECT_EQ(modeOf(QDir(folder()).filePath("a")), 0700u);
    EXPECT_EQ(modeOf(nested), 0700u);
}

struct UnusableCase {
    const char* name;
    std::string text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UnusableCase. It prints the name alone, as a text can run to 200,000 brackets.
void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

// PrefsFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnusableTextTest : public prefstest::PrefsFixture,
                         public ::testing::WithParamInterface<UnusableCase> {};

// Such files used to fail every call, or overflow the stack, on every start.
TEST_P(UnusableTextTest, FileIsKeptAsideAndTheStoreWorks) {
    const std::string& text = GetParam().text;
    prefstest::writeBytes(filePath(), QByteArray::fromStdString(text));
    auto store = open();
    // Holds even for the text that contains an "app.theme" entry.
    EXPECT_EQ(store->getString("theme"), std::nullopt);
    await(store->setString("theme", "dark"));
    // A second store reads the new file normally. It must not set that one aside too, as exactly
    // one such file is expected below.
    EXPECT_EQ(open()->getString("theme"), "dark");
    const QStringList aside =
        QDir(folder()).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(prefstest::readBytes(QDir(folder()).filePath(aside[0])).toStdString(), text);
}

// 1e999 is valid JSON but exceeds the largest double, about 1.8e308. The unclosed text never
// becomes valid, however far it is read. The names become part of the test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnusableTextTest,
    ::testing::Values(
        UnusableCase{"NumberBeyondDouble", R"({"app.theme": "dark", "app.n": 1e999})"},
        UnusableCase{"NestedDeepInAValue",
                     R"({"app.x": )" + std::string(100000, '[') + std::string(100000, ']') + "}"},
        UnusableCase{"NestedDeepUnclosed", "{\"a\": " + std::string(100000, '{')}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit itself is still allowed: "[[1]]" has depth 2 and passes with 2, while "[[[1]]]" does
// not. An escaped quote does not end a string, and siblings do not add up, so "[][][][][]" stays
// at depth 1. The default limit lies below 300, and brackets count even if never closed.
TEST(JsonDepthTest, CountsBracketsOutsideStringsOnly) {
    EXPECT_FALSE(prefs::nestsDeeperThan("[[1]]", 2));
    EXPECT_TRUE(prefs::nestsDeeperThan("[[[1]]]", 2));
    EXPECT_FALSE(prefs::nestsDeeperThan(R"(["[[[[", "\"[[[["])", 2));
    EXPECT_FALSE(prefs::nestsDeeperThan("[][][][][]", 1));
    EXPECT_TRUE(prefs::nestsDeeperThan(std::string(300, '{')));
}

}  // namespace
