// Sales that must not go wrong: two tills selling the last unit or selling at once, a sale
// among a long history, a failed invoice-number draw or refused sale (no number used), an
// offline sale without a known company, damaged caches.
#include <QDate>
#include <QDir>
#include <QFile>

#include <set>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "sales_fixture.h"

namespace {

using namespace salestest;
using ostrel::TransactionsScreen;

class SaleFaultTest : public SalesFixture {
protected:
    // Both saves run at once.
    static void saveAtOnce(TransactionsScreen& first, TransactionsScreen& second) {
        auto a = first._saveTransaction();
        auto b = second._saveTransaction();
        testsupport::await(std::move(a));
        testsupport::await(std::move(b));
    }
};

TEST_F(SaleFaultTest, TwoTillsSellingTheLastUnitSellItOnce) {
    owner();
    seed(product("p1", 1));
    seed(customer("k1"));
    auto first = open();
    auto second = open();
    fill(*first, "k1", "p1", "1");
    fill(*second, "k1", "p1", "1");

    // Each has seen one unit on its screen.
    saveAtOnce(*first, *second);

    EXPECT_EQ(storedStock("p1"), 0);
    EXPECT_EQ(count(companyPath("transactions")), 1u);
    EXPECT_EQ(count("users/" + uid + "/transactions"), 1u);
    EXPECT_EQ(count("users/" + uid + "/invoices"), 1u);
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.filter("Sale saved successfully.").size(), 1);
    EXPECT_EQ(shown.filter(QString(TransactionsScreen::kSaveError) +
                           "Exception: Not enough stock available. Available: 0")
                  .size(),
              1);
    // The refused screen keeps its lists as they were.
    EXPECT_EQ(first->transactions().size() + second->transactions().size(), 1u);
}

TEST_F(SaleFaultTest, OnlySaleAndInvoiceOfThisSaleAreWritten) {
    owner();
    seed(product("p1", 5));
    seed(customer("k1"));
    // Other tills' sales, listed on this screen, and an earlier invoice of this account.
    for (int i = 0; i < 3; ++i) {
        const std::string id = std::to_string(1741180000000LL + i);
        put(companyPath("transactions/" + id),
            ostrel::BusinessTransaction({.id = id, .productId = "p1", .quantity = 1}).toMap());
    }
    put("users/" + uid + "/invoices/old", cloud::Map{{"id", "old"}, {"invoiceNumber", "INV-1"}});
    auto screen = open();
    // The three foreign sales must really be on the screen, or the count of 1 in the account's own
    // list would prove nothing.
    ASSERT_EQ(screen->transactions().size(), 3u);
    fill(*screen, "k1", "p1", "1");
    save(*screen);

    EXPECT_EQ(screen->transactions().size(), 4u);
    EXPECT_EQ(count("users/" + uid + "/transactions"), 1u)
        << "the other tills' sales are not copied into this account's own list";
    EXPECT_EQ(count("users/" + uid + "/invoices"), 2u);
    // The older invoice lies in the same collection as the new one, so it would show if a save
    // rewrote the whole collection.
    EXPECT_EQ(read("users/" + uid + "/invoices/old").get("invoiceNumber").asString(), "INV-1");
}

TEST_F(SaleFaultTest, FailedInvoiceNumberDrawIsShownAndNothingIsWritten) {
    owner();
    seed(product("p1", 5));
    seed(customer("k1"));
    auto screen = open();
    fill(*screen, "k1", "p1", "2");
    // The failure is tied to the account's settings path, so it hits the number draw and not the
    // reading of the product.
    hooks().failNext("transaction.get", cloud::Exception(cloud::codes::kUnavailable, "link down"),
                     1, "users/" + uid + "/settings");
    save(*screen);

    EXPECT_EQ(messages(),
              QStringList{QString(TransactionsScreen::kInvoiceNumberError) + "[unavailable] link down"});
    // The stock is still 5, so a failed draw must not leave units taken for a sale that has no
    // invoice number.
    EXPECT_EQ(storedStock("p1"), 5);
    EXPECT_EQ(count(companyPath("transactions")), 0u);
    EXPECT_EQ(count("users/" + uid + "/transactions"), 0u);
    EXPECT_EQ(count("users/" + uid + "/invoices"), 0u);
    EXPECT_EQ(count(companyPath("activityLogs")), 0u);
    EXPECT_TRUE(screen->transactions().empty());
    EXPECT_EQ(screen->selectedProduct()->stockQuantity(), 5);
    EXPECT_EQ(screen->quantityText(), "2") << "the user can press again";
}

TEST_F(SaleFaultTest, StoreRefusalAfterTheDrawLeavesTheScreenAsItWas) {
    owner();
    seed(product("p1", 5));
    seed(customer("k1"));
    auto screen = open();
    fill(*screen, "k1", "p1", "2");
    // Another till sold four meanwhile: the store has one left.
    put(companyPath("products/p1"), product("p1", 1).toMap());
    // The screen still believes in 5, so the quantity of 2 passes its own check. The refusal has
    // to come from the store, where 2 is more than 1.
    save(*screen);
    // The error prefix and "Exception: " mark a refusal by the store. The screen's own stock check
    // shows the bare sentence, without either.
    EXPECT_EQ(messages(), QStringList{QString(TransactionsScreen::kSaveError) +
                                      "Exception: Not enough stock available. Available: 1"});
    EXPECT_EQ(storedStock("p1"), 1);
    EXPECT_TRUE(screen->transactions().empty());
    EXPECT_EQ(count("users/" + uid + "/invoices"), 0u);
}

// The number is drawn inside the sale's transaction: a refused sale leaves the counter as it
// was, and the next sale takes the number the refused one would have had.
TEST_F(SaleFaultTest, ARefusedSaleUsesNoInvoiceNumber) {
    owner();
    seed(product("p1", 5));
    seed(customer("k1"));
    auto screen = open();
    fill(*screen, "k1", "p1", "3");
    put(companyPath("products/p1"), product("p1", 2).toMap());
    save(*screen);
    EXPECT_FALSE(exists(companyPath("settings/invoiceCounter")));

    fill(*screen, "k1", "p1", "2");
    save(*screen);
    const std::string number = "INV-" + std::to_string(QDate::currentDate().year()) + "-000001";
    EXPECT_EQ(messages().back(), QString::fromStdString(TransactionsScreen::kSaleSaved + number));
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), cloud::Value(1));
}

TEST_F(SaleFaultTest, TwoTillsSellingAtOnceGetDistinctNumbers) {
    owner();
    seed(product("p1", 10));
    seed(customer("k1"));
    auto first = open();
    auto second = open();
    fill(*first, "k1", "p1", "1");
    fill(*second, "k1", "p1", "2");
    saveAtOnce(*first, *second);

    EXPECT_EQ(storedStock("p1"), 7);
    std::set<std::string> numbers;
    for (const auto& screen : {first.get(), second.get()}) {
        ASSERT_EQ(screen->transactions().size(), 1u);
        numbers.insert(read("users/" + uid + "/invoices/" + screen->transactions().front().id())
                           .get("invoiceNumber")
                           .asString());
    }
    const std::string year = std::to_string(QDate::currentDate().year());
    EXPECT_EQ(numbers, (std::set<std::string>{"INV-" + year + "-000001", "INV-" + year + "-000002"}));
    EXPECT_EQ(count(companyPath("activityLogs")), 2u);
}

TEST_F(SaleFaultTest, ACounterThatCannotBeContinuedRefusesTheSale) {
    owner();
    seed(product("p1", 5));
    seed(customer("k1"));
    put(companyPath("settings/invoiceCounter"), {{"lastNumber", -3}});
    auto screen = open();
    fill(*screen, "k1", "p1", "1");
    save(*screen);

    EXPECT_EQ(messages(), QStringList{QString(TransactionsScreen::kInvoiceNumberError) +
                                      "Exception: The invoice counter holds an invalid value."});
    EXPECT_EQ(storedStock("p1"), 5);
    EXPECT_EQ(count(companyPath("transactions")), 0u);
    EXPECT_EQ(count("users/" + uid + "/invoices"), 0u);
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), cloud::Value(-3));
}

// The credit sale is stored: a page cache that cannot be written afterwards must not report it
// as failed (the shop would sell it again).
TEST_F(SaleFaultTest, CreditSaleIsReportedSavedWhenOnlyTheCacheWriteFails) {
    owner();
    seed(product("p1", 5));
    seed(customer("k1"));
    auto screen = open();
    fill(*screen, "k1", "p1", "2", "Credit");
    screen->setDueDate(QDate::currentDate().addDays(7));
    // The load's own copy of the sales is written after the list shows; reading the cache
    // waits behind it, so that only the sale's copy meets the broken file.
    cachedSales();
    // The preferences file can no longer be replaced.
    ASSERT_TRUE(QFile::remove(store->filePath()) || !QFile::exists(store->filePath()));
    ASSERT_TRUE(QDir().mkpath(store->filePath()));
    save(*screen);

    EXPECT_EQ(storedStock("p1"), 3);
    const std::string number = "INV-" + std::to_string(QDate::currentDate().year()) + "-000001";
    EXPECT_EQ(messages(),
              QStringList{QString::fromStdString(TransactionsScreen::kCreditSaved + number)});
    ASSERT_TRUE(QDir(store->filePath()).removeRecursively());
}

TEST_F(SaleFaultTest, OfflineSaleTakesTheProfileCompanyWhenTheSnapshotHasNone) {
    owner();
    seed(product("p1", 5));
    seed(customer("k1"));
    // Two spaces instead of an empty string: a blank company id in the snapshot must count as none
    // and not be used as an id.
    cachePages({customer("k1")}, {product("p1", 5)}, /*companyId=*/"  ");
    // Opened while still online, so that the profile with its company is loaded before the
    // connection goes.
    auto screen = open();
    EXPECT_EQ(screen->profileCompanyId(), kCompany);
    goOffline();
    fill(*screen, "k1", "p1", "1");
    save(*screen);
    const auto pending = pendingSales();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].get("companyId").asString(), kCompany);
    EXPECT_EQ(messages(), QStringList{TransactionsScreen::kOfflineSaved});
}

TEST_F(SaleFaultTest, OfflineSaleWithoutAnyCompanyIsRefused) {
    // The empty argument leaves the company out of the profile, and the snapshot below carries an
    // empty one, so neither source can supply an id.
    owner(/*companyId=*/"");
    cachePages({customer("k1")}, {product("p1", 5)}, /*companyId=*/"");
    goOffline();
    auto screen = open();  // from the page caches
    // With the product on offer and selectable, the refusal further down can only be about the
    // company and not about a missing selection.
    ASSERT_EQ(screen->products().size(), 1u);
    fill(*screen, "k1", "p1", "1");
    save(*screen);
    EXPECT_EQ(messages(), QStringList{TransactionsScreen::kOfflineNoCompany});
    EXPECT_TRUE(pendingSales().empty());
    EXPECT_TRUE(screen->transactions().empty());
    // A refused sale must not take units off the screen's copy either, since no pending sale would
    // account for them.
    EXPECT_EQ(screen->selectedProduct()->stockQuantity(), 5);
}

// A cached record that does not convert: the page caches count as missing.
class DamagedCacheTest : public SalesFixture {
protected:
    // The order matters: the caches are first written whole by their services, then one record is
    // damaged in the raw text. The snapshot holds "cached" and the store "p1", so the product id
    // on the screen tells which source filled it.
    void SetUp() override {
        owner();
        seed(product("p1", 5));
        seed(customer("k1"));
        cachePages({customer("k1")}, {product("cached", 9)});
        // The sales cache stays intact here, so tests can tell the loss of the page caches from
        // the loss of the saved sales.
        testsupport::await(ostrel::TransactionOfflineCacheService::instance().saveTransactions(
            {ostrel::BusinessTransaction({.id = "s1", .productId = "p1", .quantity = 1})}, uid));
        // One product of the snapshot with a stock that is no number.
        const std::string key = ostrel::ProductOfflineCacheService::kStorageKey;
        auto json = nlohmann::ordered_json::parse(*store->getString(key));
        // The text is put in through the raw JSON because a typed product has no way to hold a
        // stock that is not a number.
        json["products"][0]["stockQuantity"] = "lots";
        testsupport::await(store->setString(key, json.dump()));
        // This changes only what the connectivity service reports. The backend still answers until
        // a test also calls setOffline on the hooks.
        goOffline();
    }
};

TEST_F(DamagedCacheTest, ScreenReadsTheStoreInstead) {
    auto screen = open();
    ASSERT_EQ(screen->products().size(), 1u);
    EXPECT_EQ(screen->products().front().id(), "p1");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(DamagedCacheTest, WithoutTheStoreOnlyTheCachedSalesShow) {
    // Now the backend fails as well, so the damaged snapshot cannot be made good from the store
    // and the sales cache is the last source left.
    hooks().setOffline(true);
    auto screen = open();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_TRUE(screen->products().empty());
    ASSERT_EQ(screen->transactions().size(), 1u);
    EXPECT_EQ(messages(), QStringList{TransactionsScreen::kShowingSaved});
}

TEST_F(DamagedCacheTest, DamagedSalesCacheEndsTheLoadWithItsError) {
    const std::string key = ostrel::TransactionOfflineCacheService::kStorageKey;
    auto json = nlohmann::ordered_json::parse(*store->getString(key));
    // With this the last source is damaged too: page caches, store and saved sales all fail in the
    // same load.
    json["transactions"][0]["quantity"] = "one";
    testsupport::await(store->setString(key, json.dump()));
    hooks().setOffline(true);
    auto screen = open();
    // The loading state must end on the error path as well, or open() would wait in vain and the
    // screen would stay busy.
    EXPECT_FALSE(screen->isLoading());
    EXPECT_TRUE(screen->transactions().empty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(TransactionsScreen::kLoadError));
}

}  // namespace
