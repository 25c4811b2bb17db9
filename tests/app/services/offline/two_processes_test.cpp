// Two programs (or two stores) on one preferences file: neither loses the other's entries,
// page caches or keys.
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include <prefs/preferences.h>

#include "services/local_preferences.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/product_offline_cache_service.h"
#include "services/offline/transaction_offline_cache_service.h"
#include "support/await.h"

namespace {

constexpr int kEach = 50;

// Runs the writer programs `a` and `b` at once on `file`, each adding kEach pending sales
// (and writing the page cache named after its tag, if any), and waits for both.
void runWriters(const QString& file, const QString& aCache = {}, const QString& bCache = {}) {
    QProcess a, b;
    for (auto [process, tag, cache] :
         {std::tuple{&a, "a", aCache}, std::tuple{&b, "b", bCache}}) {
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{file, QString::fromLatin1(tag), QString::number(kEach)};
        if (!cache.isEmpty())
            arguments << cache;
        process->start(QStringLiteral(OSTREL_OFFLINE_LIST_WRITER), arguments);
    }
    for (QProcess* process : {&a, &b}) {
        ASSERT_TRUE(process->waitForFinished(60000));
        ASSERT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
}

// Every pending sale of both writers, once, and each writer's own key.
void expectBothWritersKept(const std::shared_ptr<prefs::Preferences>& store) {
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
}

TEST(TwoProcessesTest, BothWritersKeepTheirPendingSalesAndKeys) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("preferences.json");
    runWriters(file);
    expectBothWritersKept(prefs::Preferences::openForTesting(file));
    EXPECT_FALSE(QFileInfo::exists(file + ".lock")) << "the lock is released";
}

// One writer keeps the products page, the other the customers page, each saving and then
// updating it every round while both add pending sales: nothing of either is lost.
TEST(TwoProcessesTest, PageCacheUpdatesAndPendingSalesKeepEachOther) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("preferences.json");
    runWriters(file, QStringLiteral("products"), QStringLiteral("customers"));
    auto store = prefs::Preferences::openForTesting(file);
    expectBothWritersKept(store);
    auto local = ostrel::LocalPreferences::of(store);
    const auto products =
        testsupport::await(ostrel::ProductOfflineCacheService(local).loadPage("u1"));
    ASSERT_TRUE(products) << products.problem();
    EXPECT_EQ(products->products.size(), size_t(kEach));
    const auto customers =
        testsupport::await(ostrel::CustomerOfflineCacheService(local).loadPage("u1"));
    ASSERT_TRUE(customers) << customers.problem();
    EXPECT_EQ(customers->customers.size(), size_t(kEach));
}

// Two stores on one file in one process (as two windows' stores would be): overlapping page
// cache saves and updates and pending-list changes through either keep every key of both.
TEST(TwoProcessesTest, TwoStoresOnOneFileKeepEachOthersCachesAndLists) {
    QTemporaryDir dir;
    const QString file = dir.filePath("preferences.json");
    auto first = ostrel::LocalPreferences::of(prefs::Preferences::openForTesting(file));
    auto second = ostrel::LocalPreferences::of(prefs::Preferences::openForTesting(file));
    ostrel::ProductOfflineCacheService products(first);
    ostrel::CustomerOfflineCacheService customers(second);
    ostrel::TransactionOfflineCacheService sales(second);
    ostrel::OfflineSaleService pendingFirst(first), pendingSecond(second);
    const ostrel::PageScope scope{.userId = "u1", .companyId = "c1", .role = "owner"};
    const ostrel::Product rice({.id = "p1", .name = "Rice"});
    const ostrel::Product beans({.id = "p2", .name = "Beans"});

    testsupport::await(products.save({scope, {rice}}));
    testsupport::await(customers.save({scope, {ostrel::Customer({.id = "c1", .name = "Ada"})}}));
    // Started together; each edit reads what the other store wrote.
    auto updating = products.updateProducts({rice, beans}, "u1");
    auto caching = sales.saveTransactions({ostrel::BusinessTransaction({.id = "s1"})}, "u1");
    auto addingFirst = pendingFirst.addPendingSale("c1", cloud::Map{{"n", int64_t(1)}}, "u1");
    auto addingSecond = pendingSecond.addPendingSale("c1", cloud::Map{{"n", int64_t(2)}}, "u1");
    testsupport::await(std::move(updating));
    testsupport::await(std::move(caching));
    testsupport::await(std::move(addingFirst));
    testsupport::await(std::move(addingSecond));

    auto reopened = ostrel::LocalPreferences::of(prefs::Preferences::openForTesting(file));
    const auto productPage =
        testsupport::await(ostrel::ProductOfflineCacheService(reopened).loadPage("u1"));
    ASSERT_TRUE(productPage) << productPage.problem();
    EXPECT_EQ(productPage->products, (std::vector<ostrel::Product>{rice, beans}));
    EXPECT_TRUE(testsupport::await(ostrel::CustomerOfflineCacheService(reopened).loadPage("u1")));
    const auto sold =
        testsupport::await(ostrel::TransactionOfflineCacheService(reopened).loadTransactions("u1"));
    ASSERT_TRUE(sold) << sold.problem();
    EXPECT_EQ(sold->size(), 1u);
    EXPECT_EQ(
        testsupport::await(ostrel::OfflineSaleService(reopened).getPendingSales()).size(), 2u);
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
