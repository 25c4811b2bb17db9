// The process-wide store: one load, shared by every caller.

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

#include <gtest/gtest.h>

#include "prefs/preferences.h"
#include "prefs_fixture.h"
#include "support/await.h"

using prefs::Preferences;
using testsupport::await;

namespace {

// Checks the process-wide store against a temporary folder: overlapping first calls get one store,
// a failed load reaches both waiting callers and is retried later, and a reset brings a new load.
// The fixture clears the process-wide store around each test, so the first getInstance() call in a
// test starts with none held.
class InstanceTest : public prefstest::PrefsFixture {};

TEST_F(InstanceTest, OverlappingFirstCallsShareOneLoad) {
    prefstest::writeBytes(filePath(), R"({"app.theme": "dark"})");

    auto first = Preferences::getInstance();
    auto second = Preferences::getInstance();
    auto a = await(std::move(first));
    auto b = await(std::move(second));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getString("theme"), "dark");
    EXPECT_EQ(await(Preferences::getInstance()), a);
    EXPECT_EQ(QFileInfo(a->filePath()).absoluteFilePath(),
              QFileInfo(filePath()).absoluteFilePath());
}

TEST_F(InstanceTest, ResetLoadsTheFileAgain) {
    auto before = await(Preferences::getInstance());
    // Awaiting the write puts 4 in the file before the reset. `before` stays alive, so the new
    // store cannot reuse its address and the inequality below proves a separate object.
    await(before->setInt("count", 4));
    EXPECT_TRUE(QFileInfo::exists(filePath()));

    Preferences::resetInstanceForTesting();
    auto after = await(Preferences::getInstance());
    EXPECT_NE(after, before);
    EXPECT_EQ(after->getInt("count"), 4);

    auto injected = Preferences::openForTesting(QDir(folder()).filePath("other.json"));
    Preferences::setInstanceForTesting(injected);
    EXPECT_EQ(await(Preferences::getInstance()), injected);
}

TEST_F(InstanceTest, LoadFailureReachesEveryCallerAndIsRetried) {
    ASSERT_TRUE(QDir().mkpath(filePath()));  // a folder where the file belongs cannot be read

    auto first = Preferences::getInstance();
    auto second = Preferences::getInstance();
    EXPECT_THROW(await(std::move(first)), std::runtime_error);
    EXPECT_THROW(await(std::move(second)), std::runtime_error);
    // Nothing was moved aside: the folder is not an unparsable file of ours.
    EXPECT_TRUE(QFileInfo(filePath()).isDir());

    // With the folder gone the path is merely absent, which loads without error. The next call
    // must start a new load instead of repeating the earlier failure.
    ASSERT_TRUE(QDir(filePath()).removeRecursively());
    auto store = await(Preferences::getInstance());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(await(Preferences::getInstance()), store);
}

TEST_F(InstanceTest, ResetDuringLoadLeavesTheNewerStore) {
    auto stale = Preferences::getInstance();
    auto injected = Preferences::openForTesting(QDir(folder()).filePath("other.json"));
    // The injected store goes in before the first task is awaited. That task must still give its
    // caller a store, but must not replace the injected one when it ends.
    Preferences::setInstanceForTesting(injected);
    EXPECT_NE(await(std::move(stale)), nullptr);
    EXPECT_EQ(await(Preferences::getInstance()), injected);
}

}  // namespace
