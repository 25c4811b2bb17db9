// Two programs on one preferences file: neither loses the other's entries or keys.
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include <prefs/preferences.h>

#include "services/local_preferences.h"
#include "services/offline/offline_sale_service.h"
#include "support/await.h"

namespace {

TEST(TwoProcessesTest, BothWritersKeepTheirPendingSalesAndKeys) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("preferences.json");
    constexpr int kEach = 50;

    QProcess a, b;
    for (auto [process, tag] : {std::pair{&a, "a"}, std::pair{&b, "b"}}) {
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(OSTREL_OFFLINE_LIST_WRITER),
                       {file, QString::fromLatin1(tag), QString::number(kEach)});
    }
    for (QProcess* process : {&a, &b}) {
        ASSERT_TRUE(process->waitForFinished(60000));
        ASSERT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    auto store = prefs::Preferences::openForTesting(file);
    EXPECT_EQ(store->getString("writer.a"), std::to_string(kEach));
    EXPECT_EQ(store->getString("writer.b"), std::to_string(kEach));
    ostrel::OfflineSaleService sales(ostrel::LocalPreferences::of(store));
    const auto pending = testsupport::await(sales.getPendingSales());
    std::set<std::string> seen;
    for (const auto& sale : pending) {
        const auto& data = sale.get("data").asMap();
        seen.insert(data.get("writer").asString() + std::to_string(data.get("n").asInteger()));
    }
    EXPECT_EQ(pending.size(), size_t(2 * kEach));
    EXPECT_EQ(seen.size(), size_t(2 * kEach)) << "every sale of both writers, once";
    EXPECT_FALSE(QFileInfo::exists(file + ".lock")) << "the lock is released";
}

// A store that another process changes is read afresh: a write of this one keeps the other's
// key, and reads show it.
TEST(TwoProcessesTest, AStoreSeesAndKeepsAnotherWritersKeys) {
    QTemporaryDir dir;
    const QString file = dir.filePath("preferences.json");
    auto mine = prefs::Preferences::openForTesting(file);
    auto theirs = prefs::Preferences::openForTesting(file);  // as another process would
    testsupport::await(mine->setString("mine", "1"));
    testsupport::await(theirs->setString("theirs", "2"));
    EXPECT_EQ(mine->getString("theirs"), "2");
    testsupport::await(mine->setString("mine", "3"));
    auto reopened = prefs::Preferences::openForTesting(file);
    EXPECT_EQ(reopened->getString("mine"), "3");
    EXPECT_EQ(reopened->getString("theirs"), "2");
}

}  // namespace
