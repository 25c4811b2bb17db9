// Unusable files and failed writes: nothing stored is ever lost or reported as written.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "prefs/preferences.h"
#include "prefs_fixture.h"
#include "support/await.h"

using prefs::Preferences;
using prefstest::Json;
using testsupport::await;

namespace {

QStringList asideFiles(const QString& folder) {
    // Sorted by name and limited to plain files. The pattern needs the ".corrupt-" part, so the
    // live preferences file is not listed.
    return QDir(folder).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files,
                                  QDir::Name);
}

// The message of the std::runtime_error that `task` fails with (empty, and a failure, if none).
std::string failureOf(QCoro::Task<void> task) {
    try {
        await(std::move(task));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // Reached only when the write succeeded. Callers that ignore the returned text therefore still
    // check that the write failed.
    ADD_FAILURE() << "the write was reported as stored";
    return {};
}

class StoreFileTest : public prefstest::PrefsFixture {};

struct CorruptCase {
    const char* name;
    QByteArray bytes;
};
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class CorruptFileTest : public prefstest::PrefsFixture,
                        public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFileTest, IsKeptAsideAndStoreStartsEmpty) {
    const QByteArray bytes = GetParam().bytes;
    prefstest::writeBytes(filePath(), bytes);

    // In place before the store opens, because the warning is raised while opening.
    prefstest::WarningCapture capture;
    auto store = open();
    EXPECT_EQ(store->getString("theme"), std::nullopt);
    // The bad file must have been moved away, not copied, so the next write cannot overwrite the
    // only copy.
    EXPECT_FALSE(QFileInfo::exists(filePath()));

    const QStringList aside = asideFiles(folder());
    ASSERT_EQ(aside.size(), 1);
    // Eight digits, a dash and six digits, with nothing after them: a single corrupt file gets no
    // counter.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^preferences\.json\.corrupt-\d{8}-\d{6}$)"))
                    .match(aside[0])
                    .hasMatch())
        << aside[0].toStdString();
    EXPECT_EQ(prefstest::readBytes(QDir(folder()).filePath(aside[0])), bytes);
    // Exactly one warning, and it names the kept copy so that a user can find it.
    ASSERT_EQ(capture.warnings().size(), 1);
    EXPECT_TRUE(capture.warnings()[0].contains(aside[0])) << capture.warnings()[0].toStdString();

    // A fresh file is written beside the kept copy.
    await(store->setString("theme", "light"));
    // The file holds the key with an "app." prefix, while callers use the bare "theme".
    EXPECT_EQ(prefstest::readJson(filePath()), Json({{"app.theme", "light"}}));
    EXPECT_EQ(prefstest::readBytes(QDir(folder()).filePath(aside[0])), bytes);
}

// The last three are valid JSON but not an object, so parsing alone is not enough to accept a
// file. The NUL case passes its length because the array would otherwise end at the first zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Contents, CorruptFileTest,
    ::testing::Values(CorruptCase{"SyntaxError", R"({"app.theme": dark})"},
                      CorruptCase{"Truncated", R"({"app.theme": "da)"}, CorruptCase{"Empty", ""},
                      CorruptCase{"TrailingText", R"({"app.theme": "dark"} x)"},
                      CorruptCase{"InvalidUtf8", "{\"app.theme\": \"\xff\xfe\"}"},
                      CorruptCase{"NulBytes", QByteArray("\0\0\0\0", 4)},
                      CorruptCase{"TopLevelArray", R"(["app.theme", "dark"])"},
                      CorruptCase{"TopLevelText", R"("dark")"},
                      CorruptCase{"TopLevelNull", "null"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, CorruptFilesInARowAreAllKept) {
    // Within the same second the names need a counter; either way no copy may be overwritten.
    const QList<QByteArray> contents = {"{one", "{two", "{three"};
    for (const QByteArray& bytes : contents) {
        prefstest::writeBytes(filePath(), bytes);
        // The returned store is dropped at once, so none is open when the next bad file is
        // written.
        open();
    }
    QList<QByteArray> kept;
    for (const QString& name : asideFiles(folder())) {
        kept << prefstest::readBytes(QDir(folder()).filePath(name));
    }
    // Name order need not match the order of writing once a counter is involved, so both lists are
    // sorted before comparing.
    std::sort(kept.begin(), kept.end());
    QList<QByteArray> expected = contents;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
}

struct FailureCase {
    const char* name;
    // Break and then repair writing to `file` inside `folder`.
    std::function<void(const QString&folder, const QString&file)> breakIt, repair;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedWriteTest : public prefstest::PrefsFixture,
                        public ::testing::WithParamInterface<FailureCase> {};

// Root ignores permission bits, so the failures come from the file system's shape.
TEST_P(FailedWriteTest, ThrowsAndKeepsEarlierValues) {
    // A subfolder of the fixture's folder, so that a case can remove or replace it as a whole
    // while its parent stays.
    const QString dataFolder = QDir(folder()).filePath(QStringLiteral("data"));
    const QString file = QDir(dataFolder).filePath(QStringLiteral("preferences.json"));
    auto store = Preferences::openForTesting(file);
    await(store->setString("name", "old"));
    await(store->setInt("count", 1));

    GetParam().breakIt(dataFolder, file);
    // The error must name the file. The old value is then read from the same store, so a failed
    // write must not leave the new value in memory.
    EXPECT_NE(failureOf(store->setString("name", "new")).find("preferences.json"),
              std::string::npos);
    EXPECT_EQ(store->getString("name"), "old");
    // The returned text is not needed; failureOf itself records a failure if the write goes
    // through.
    failureOf(store->setInt("count", 2));
    EXPECT_EQ(store->getInt("count"), 1);
    failureOf(store->setString("added", "x"));
    EXPECT_EQ(store->getString("added"), std::nullopt);
    failureOf(store->remove("name"));
    EXPECT_EQ(store->getString("name"), "old");

    // No half-written temporary file is left behind.
    QDirIterator it(folder(), {QStringLiteral("preferences.json?*")}, QDir::AllEntries,
                    QDirIterator::Subdirectories);
    // The pattern asks for at least one character after "preferences.json", so the file or folder
    // of that exact name does not count as a leftover.
    EXPECT_FALSE(it.hasNext()) << it.next().toStdString();

    // Once writable again, the next write stores exactly the values the store reported.
    GetParam().repair(dataFolder, file);
    // Breaking the path removed the old file, so "name" and "count" can only return if this write
    // stores the store's whole content, not just the new key.
    await(store->setString("later", "y"));
    auto reopened = Preferences::openForTesting(file);
    EXPECT_EQ(reopened->getString("name"), "old");
    EXPECT_EQ(reopened->getInt("count"), 1);
    EXPECT_EQ(reopened->getString("added"), std::nullopt);
    EXPECT_EQ(reopened->getString("later"), "y");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedWriteTest,
    ::testing::Values(FailureCase{"FilePathIsAFolder",
                                  [](const QString&, const QString& file) {
                                      ASSERT_TRUE(QFile::remove(file));
                                      // A folder now has the file's name, so the finished file
                                      // cannot be put in its place.
                                      ASSERT_TRUE(QDir().mkpath(file));
                                  },
                                  [](const QString&, const QString& file) {
                                      ASSERT_TRUE(QDir(file).removeRecursively());
                                  }},
                      FailureCase{"FolderIsAFile",
                                  [](const QString& folder, const QString&) {
                                      ASSERT_TRUE(QDir(folder).removeRecursively());
                                      // With a plain file where the folder was, neither the folder
                                      // nor anything below it can be created.
                                      prefstest::writeBytes(folder, "not a folder");
                                  },
                                  [](const QString& folder, const QString&) {
                                      // Removes the obstacle but does not bring the folder back,
                                      // so the next write has to create it.
                                      ASSERT_TRUE(QFile::remove(folder));
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, InvalidUtf8IsRefusedAndChangesNothing) {
    auto store = open();
    await(store->setString("name", "old"));
    // The raw bytes are compared at the end, so even a rewrite with equal values but different
    // formatting would be noticed.
    const QByteArray before = prefstest::readBytes(filePath());

    // 0xC3 opens a two-byte sequence, but 0x28 is an ordinary "(" and not a continuation byte, so
    // the text is malformed in the middle.
    EXPECT_NE(failureOf(store->setString("name", "bad \xc3\x28 text")).find("UTF-8"),
              std::string::npos);
    // Keys are checked like values, and also for a write whose value is a number.
    failureOf(store->setString("bad\xff", "value"));
    failureOf(store->setInt("bad\xff", 1));

    EXPECT_EQ(store->getString("name"), "old");
    // Reading with a malformed key simply finds nothing; it does not throw.
    EXPECT_EQ(store->getString("bad\xff"), std::nullopt);
    EXPECT_EQ(prefstest::readBytes(filePath()), before);
}

}  // namespace
