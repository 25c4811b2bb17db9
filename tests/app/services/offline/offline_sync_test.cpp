// The replay of offline work against the embedded backend: work queued while offline is
// applied once when the connection returns, in order, with the pass-over and stop rules.
#include <QtGlobal>

#include <functional>

#include "app/services/service_fixture.h"
#include "offline_fixture.h"

#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/product.h"
#include "services/offline/offline_queue_service.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/offline_sync_service.h"

namespace {

using cloud::Map;
using cloud::Value;
using ostrel::DateTime;
using ostrel::OfflineOperationType;
using ostrel::OfflineQueueService;
using ostrel::OfflineSaleService;
using ostrel::OfflineSyncService;
using testsupport::await;
using testsupport::idsOf;

// The debug console while it lives.
class LogCapture {
public:
    // The buffer is shared by all captures, so it is emptied first; otherwise lines of an earlier
    // test could satisfy contains().
    LogCapture() {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler that was in place before, so messages after this scope go where they
    // went earlier.
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    // The text has to lie within one message; a match is not looked for across two lines.
    bool contains(const std::string& text) const {
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string all() const {
        std::string out;
        for (const auto& line : lines())
            out += line + "\n";
        return out;
    }

private:
    // Qt takes a plain function pointer as handler, with no object passed along, so the captured
    // lines have to be static.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }
    // Only stores the message and does not pass it on, which is why the tests print all() when an
    // expectation on the log fails.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        lines().push_back(message.toStdString());
    }
    QtMessageHandler m_previous = nullptr;
};

// The same id gives an equal record each time, so a test can compare the stored document with a
// fresh customer(id).toMap().
ostrel::Customer customer(const std::string& id) {
    return ostrel::Customer(ostrel::Customer::Fields{
        .id = id,
        .name = "Ada Obi",
        .phone = "08030000000",
        .email = "",
        .address = "",
        .createdAt = DateTime::parse("2025-03-05T08:00:00"),
        .branchId = "b1",
    });
}

// Only id and stock vary. Work queued by queueProduct uses stock 5, which tells a queued record
// from one stored with another number.
ostrel::Product product(const std::string& id, int64_t stock) {
    return ostrel::Product(ostrel::Product::Fields{
        .id = id,
        .name = "Rice",
        .description = "",
        .buyingPrice = 80.0,
        .sellingPrice = 100.0,
        .stockQuantity = stock,
        .lowStockLimit = 2,
        .createdAt = DateTime::parse("2025-01-10T08:00:00"),
        .branchId = "b1",
    });
}

// The total follows from the quantity: 3 units at 100.0 give 300.0. The id also names the
// transaction and invoice documents, so two entries with one sale id mean the same sale.
ostrel::BusinessTransaction sale(const std::string& id, int64_t quantity,
                                 const std::string& productId = "p1") {
    return ostrel::BusinessTransaction(ostrel::BusinessTransaction::Fields{
        .id = id,
        .customerId = "cust1",
        .customerName = "Ada Obi",
        .productId = productId,
        .productName = "Rice",
        .quantity = quantity,
        .unitPrice = 100.0,
        .totalAmount = 100.0 * static_cast<double>(quantity),
        .date = DateTime::parse("2025-03-05T09:30:00"),
        .branchId = "b1",
    });
}

// Joins the embedded backend of ServiceFixture (db, auth, hooks) with the local store of
// PreferencesFixture. Tests fill the lists through `queue` and `sales`, run `replay`, then compare
// the backend's documents with what is left in the lists.
class OfflineSyncTest : public testsupport::ServiceFixture, public testsupport::PreferencesFixture {
protected:
    static constexpr const char* kCompany = "c1";

    // The clock and the sale dates both lie in 2025, the year in the invoice numbers expected
    // below.
    OfflineSyncTest()
        : clock(DateTime::parse("2025-03-05T10:00:00")),
          queue(faulty),
          sales(faulty),
          replay(std::make_shared<OfflineSyncService>(ostrel::DatabaseService(db, auth), queue,
                                                      sales)) {}

    // Has to come before the helpers that add work, since they store `uid` as the owner of each
    // entry. A test can pass another profile to leave out a usable company.
    void signInOwner(Map profile = Map{{"companyId", kCompany}, {"role", "owner"}}) {
        uid = signIn();
        setProfile(std::move(profile));
    }
    std::string companyPath(const std::string& rest) const {
        return std::string("companies/") + kCompany + "/" + rest;
    }
    // Writes straight to the backend, as if the product had been saved online; the queue is not
    // involved.
    void putProduct(const std::string& id, int64_t stock) {
        put(companyPath("products/" + id), product(id, stock).toMap());
    }
    int64_t stockOf(const std::string& id) {
        return read(companyPath("products/" + id)).get("stockQuantity").asInteger();
    }

    // A null userId stands for a sale made signed out. The company can be left null or set to
    // another one to make entries the run must not submit.
    std::string addSale(const ostrel::BusinessTransaction& s, std::optional<std::string> userId,
                        std::optional<std::string> companyId = kCompany) {
        return await(sales.addPendingSale(std::move(companyId),
                                          ostrel::PendingOfflineSale::saleData(s, "0803"),
                                          std::move(userId)));
    }
    std::string addSale(const ostrel::BusinessTransaction& s) { return addSale(s, uid); }
    std::string queueCustomer(const std::string& id) {
        return await(
            queue.enqueue(customer(id).toMap(), OfflineOperationType::CustomerCreate, uid));
    }
    std::string queueProduct(const std::string& id) {
        return await(
            queue.enqueue(product(id, 5).toMap(), OfflineOperationType::ProductCreate, uid));
    }
    // Of the helpers that queue operations, this is the one that stores a company, because a
    // deletion without one is not applied.
    std::string queueDeletion(const std::string& productId,
                              const std::string& companyId = kCompany) {
        return await(queue.enqueue(Map{{"productId", productId}},
                                   OfflineOperationType::ProductDelete, uid, companyId));
    }

    void runSync() { await(replay->sync()); }
    // Ids in stored order, so a comparison also checks that the order was kept.
    std::vector<std::string> pendingSales() { return idsOf(await(sales.getPendingSales())); }
    std::vector<std::string> queued() { return idsOf(await(queue.getPendingOperations())); }
    size_t activityRecords() { return count(companyPath("activityLogs")); }

    ostrel::ClockOverride clock;
    OfflineQueueService queue;
    OfflineSaleService sales;
    // Built from `queue` and `sales`, so it has to stay declared after them. It is shared because
    // setInstanceForTesting takes it as the common instance.
    std::shared_ptr<OfflineSyncService> replay;
    std::string uid;
};

TEST_F(OfflineSyncTest, WorkQueuedOfflineIsAppliedOnceWhenTheConnectionReturns) {
    signInOwner();
    putProduct("p1", 10);
    putProduct("p3", 1);

    hooks().setOffline(true);
    // Shows that the connection is really cut: a direct save fails, while the entries below are
    // still accepted locally.
    EXPECT_CLOUD_ERROR(service.saveCustomer(customer("cust1")), "unavailable");
    const auto s1 = sale("1741166000000", 3);
    addSale(s1);
    queueCustomer("cust1");
    queueProduct("p2");
    queueDeletion("p3");
    EXPECT_EQ(pendingSales().size(), 1u);
    EXPECT_EQ(queued().size(), 3u);

    hooks().setOffline(false);
    runSync();

    // 10 in stock less the 3 sold. A second application would give 4.
    EXPECT_EQ(stockOf("p1"), 7);
    EXPECT_EQ(read("users/" + uid + "/invoices/" + s1.id()).get("invoiceNumber"),
              Value("INV-2025-000001"));
    EXPECT_EQ(read("users/" + uid + "/invoices/" + s1.id()).get("paymentStatus"), Value("Unpaid"));
    EXPECT_EQ(read(companyPath("transactions/" + s1.id())), s1.toMap());
    EXPECT_EQ(read(companyPath("customers/cust1")), customer("cust1").toMap());
    EXPECT_EQ(read(companyPath("products/p2")), product("p2", 5).toMap());
    EXPECT_FALSE(exists(companyPath("products/p3")));
    EXPECT_TRUE(pendingSales().empty());
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(activityRecords(), 0u) << "replayed work writes no activity record";

    // With both lists empty this run has nothing to do: the stock stays at 7 and the invoice
    // counter at 1.
    runSync();
    EXPECT_EQ(stockOf("p1"), 7);
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), Value(1));
    EXPECT_FALSE(replay->isRunning());
}

TEST_F(OfflineSyncTest, ASecondSyncWhileOneRunsReturnsAtOnce) {
    signInOwner();
    putProduct("p1", 10);
    addSale(sale("1", 2));

    // Holds the first run at its read of the account's profile, after it has set the running flag
    // and before it has submitted anything.
    auto held = hooks().deferNext("get", "users/" + uid);
    auto first = replay->sync();
    // The second call has to come while the first is known to be inside its run, so the test waits
    // for the held read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    EXPECT_TRUE(replay->isRunning());

    // The profile read is still held, so this await would not finish if the second call waited for
    // the first run.
    await(replay->sync());
    EXPECT_EQ(replay->runsStarted(), 1) << "the second call did nothing";
    EXPECT_EQ(pendingSales().size(), 1u);

    // Has to come before the first run is awaited, which cannot end while its read is held.
    held.release();
    await(std::move(first));
    EXPECT_FALSE(replay->isRunning());
    EXPECT_EQ(stockOf("p1"), 8);
    EXPECT_TRUE(pendingSales().empty());

    runSync();
    EXPECT_EQ(replay->runsStarted(), 2) << "the flag is cleared after a run";
}

TEST_F(OfflineSyncTest, NothingIsSubmittedWithoutASignedInAccount) {
    signInOwner();
    putProduct("p1", 10);
    addSale(sale("1", 2));
    queueCustomer("cust1");
    // Signed out only after the entries are made, so they belong to an account and it is the
    // missing sign-in that stops the run.
    signOut();
    const auto salesText = stored(OfflineSaleService::kStorageKey);
    const auto queueText = stored(OfflineQueueService::kStorageKey);
    // Setting up has made backend calls of its own; from here on only those of the run are
    // counted.
    hooks().resetCounts();

    runSync();
    EXPECT_EQ(stored(OfflineSaleService::kStorageKey), salesText);
    EXPECT_EQ(stored(OfflineQueueService::kStorageKey), queueText);
    EXPECT_EQ(hooks().callCount("commit"), 0);
    EXPECT_EQ(hooks().callCount("transaction.begin"), 0);
    // Not even the profile is read, so the run ends before any contact with the store.
    EXPECT_EQ(hooks().callCount("get"), 0);
}

TEST_F(OfflineSyncTest, AProfileWithoutACompanySubmitsNothing) {
    // A company id of blanks only counts as none.
    signInOwner(Map{{"role", "owner"}, {"companyId", "  "}});
    putProduct("p1", 10);
    const std::string pending = addSale(sale("1", 2));
    const std::string first = queueCustomer("cust1");
    const std::string second = queueProduct("p2");

    LogCapture log;
    runSync();
    EXPECT_EQ(pendingSales(), std::vector<std::string>{pending});
    // The first operation fails for want of a company and ends the replay, so the second stays
    // behind it, in the same order.
    EXPECT_EQ(queued(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(stockOf("p1"), 10);
    EXPECT_TRUE(log.contains("OFFLINE OPERATION FAILED: " + first +
                             " CUSTOMER_CREATE: Company information is missing."))
        << log.all();
}

TEST_F(OfflineSyncTest, ASaleRefusedForGoodIsSetAsideAndTheLaterOnesGoOn) {
    signInOwner();
    putProduct("p1", 10);
    putProduct("p2", 1);
    putProduct("gone", 1);
    // Asks for 5 of p2 with 1 in stock. The underscore is there because `short` is a keyword.
    const std::string short_ = addSale(sale("1", 5, "p2"));
    const std::string deleted = addSale(sale("2", 1, "gone"));
    const std::string good1 = addSale(sale("3", 2));
    const std::string good2 = addSale(sale("4", 1));
    queueCustomer("cust1");
    await(db.doc(companyPath("products/gone")).remove());  // deleted online meanwhile

    LogCapture log;
    runSync();
    // 10 less 2 and 1. The refused sales come first in the list, so this also shows that they do
    // not block the ones behind them.
    EXPECT_EQ(stockOf("p1"), 7) << "both good sales are recorded";
    EXPECT_EQ(stockOf("p2"), 1);
    EXPECT_TRUE(pendingSales().empty());
    const auto aside = await(sales.getSalesNeedingAttention());
    ASSERT_EQ(idsOf(aside), (std::vector<std::string>{short_, deleted}));
    // The refusal's own message is stored with the entry, so the cause can still be read after the
    // run.
    EXPECT_EQ(aside[0].get("reason"), Value("Not enough stock available. Available: 1"));
    EXPECT_EQ(aside[1].get("reason"), Value("Product could not be found."));
    // Setting aside keeps the sale's data as it was, which is what lets it be submitted again
    // later.
    EXPECT_EQ(aside[0].get("data").asMap().get("transaction"), Value(sale("1", 5, "p2").toMap()));
    EXPECT_TRUE(exists(companyPath("customers/cust1"))) << "the queue is still replayed";
    EXPECT_TRUE(log.contains("OFFLINE SALE NEEDS ATTENTION: " + short_)) << log.all();

    // Another run records nothing twice and leaves the set-aside sales alone.
    runSync();
    EXPECT_EQ(stockOf("p1"), 7);
    // Two invoices for the two good sales: a refused sale uses up no number, and the second run
    // adds none.
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), Value(2));
    EXPECT_EQ(idsOf(await(sales.getSalesNeedingAttention())),
              (std::vector<std::string>{short_, deleted}));

    // Restocked, the short sale goes back and is recorded by the next run.
    putProduct("p2", 5);
    // Moves the entry from the set-aside list back to the pending one. With 5 in stock the sale of
    // 5 now fits and leaves 0.
    EXPECT_TRUE(await(sales.returnToPending(short_)));
    EXPECT_EQ(await(sales.getPendingSales())[0].get("reason"), Value()) << "its note is dropped";
    runSync();
    EXPECT_EQ(stockOf("p2"), 0);
    EXPECT_TRUE(pendingSales().empty());
    EXPECT_EQ(idsOf(await(sales.getSalesNeedingAttention())), std::vector<std::string>{deleted});
    // Discarding is the other way out of the set-aside list: the entry is dropped and its sale is
    // not recorded.
    EXPECT_TRUE(await(sales.discardSaleNeedingAttention(deleted)));
    EXPECT_TRUE(await(sales.getSalesNeedingAttention()).empty());
}

TEST_F(OfflineSyncTest, AFailureThatMayPassEndsOnlyTheSalesPhase) {
    signInOwner();
    putProduct("p1", 10);
    const std::string a = addSale(sale("1", 2));
    const std::string b = addSale(sale("2", 1));
    queueCustomer("cust1");

    // Fails one commit, and only one that touches p1. The customer's creation commits to another
    // path and is not affected.
    hooks().failNext("transaction.commit",
                     cloud::Exception("unavailable", "The service is unavailable."), 1,
                     companyPath("products/p1"));
    runSync();
    // An unavailable service says nothing about the sale itself, so the entry is neither set aside
    // nor dropped, and the later sale does not overtake it.
    EXPECT_EQ(pendingSales(), (std::vector<std::string>{a, b})) << "both stay pending, in order";
    EXPECT_TRUE(await(sales.getSalesNeedingAttention()).empty());
    EXPECT_TRUE(exists(companyPath("customers/cust1"))) << "the queue is still replayed";
    runSync();
    EXPECT_TRUE(pendingSales().empty());
    // Both sales go through on the second run: 10 less 2 and 1.
    EXPECT_EQ(stockOf("p1"), 7);
}

TEST_F(OfflineSyncTest, AProductCreatedThenSoldOfflineIsRecordedInOneRun) {
    signInOwner();
    hooks().setOffline(true);
    // The product has to reach the backend before its sale does. Submitted first, the sale would
    // find no product and be set aside for good, which the check of the set-aside list below would
    // show.
    const std::string creation = queueProduct("p9");  // stock 5
    const std::string sold = addSale(sale("1", 2, "p9"));
    hooks().setOffline(false);

    LogCapture log;
    runSync();
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(pendingSales().empty()) << log.all();
    EXPECT_TRUE(await(sales.getSalesNeedingAttention()).empty());
    // Created with 5 and sold down by 2, all within the one run.
    EXPECT_EQ(stockOf("p9"), 3);
    EXPECT_EQ(read("users/" + uid + "/invoices/1").get("invoiceNumber"), Value("INV-2025-000001"));
    (void)creation;
    (void)sold;
}

TEST_F(OfflineSyncTest, AQueuedCreationLeavesAStoredRecordAlone) {
    signInOwner();
    // Saved online before the save timed out, then sold from and renamed.
    Map stored = product("p2", 9).toMap();
    stored.set("name", "Rice 5kg");
    stored.set("sellingPrice", 120.0);
    put(companyPath("products/p2"), stored);
    Map storedCustomer = customer("cust1").toMap();
    storedCustomer.set("phone", "08039999999");
    put(companyPath("customers/cust1"), storedCustomer);
    queueProduct("p2");
    queueCustomer("cust1");

    runSync();
    // An existing record is no failure: a creation that stayed queued would block everything
    // behind it on each run.
    EXPECT_TRUE(queued().empty()) << "both count as applied";
    // Applying the queued product would have put stock 5, the old name and the old price over the
    // newer values.
    EXPECT_EQ(read(companyPath("products/p2")), stored);
    EXPECT_EQ(read(companyPath("customers/cust1")), storedCustomer);
}

TEST_F(OfflineSyncTest, SalesOfOtherAccountsOrCompaniesStayPending) {
    signInOwner();
    putProduct("p1", 100);
    const std::string otherAccount = addSale(sale("1", 1), std::string("u-other"));
    const std::string otherCompany = addSale(sale("2", 1), uid, std::string("c2"));
    const std::string noCompany = addSale(sale("3", 1), uid, std::nullopt);
    // The company is compared exactly for a sale: " c1" is not "c1". Queued deletions differ, as
    // the next test applies one stored with " c1 ".
    const std::string paddedCompany = addSale(sale("4", 1), uid, std::string(" c1"));
    const std::string signedOut = addSale(sale("5", 1), std::nullopt);
    addSale(sale("6", 1));

    runSync();
    // The four entries left keep their order, although sales behind them were recorded and
    // removed.
    EXPECT_EQ(pendingSales(),
              (std::vector<std::string>{otherAccount, otherCompany, noCompany, paddedCompany}));
    // 100 less one unit each for sales 5 and 6.
    EXPECT_EQ(stockOf("p1"), 98) << "the sale made signed out and the account's own are recorded";
    // A sale made signed out is recorded under the account that is signed in when it is replayed.
    EXPECT_TRUE(exists("users/" + uid + "/transactions/5"));
    (void)signedOut;
}

TEST_F(OfflineSyncTest, OperationsThatDoNotApplyStayQueuedAndArePassedOver) {
    signInOwner();
    struct Case {
        const char* name;
        // Called with the signed-in account and the case's number, which goes into the ids so that
        // no two cases touch the same records.
        std::function<Map(const std::string& uid, const std::string& n)> operation;
        bool applied;
    };
    // Takes plain Values so that a case can leave any field null or give it a wrong kind.
    auto op = [](Value id, Value type, Value companyId, Value userId, Value data) {
        return Map{{"operationId", id},
                   {"type", type},
                   {"companyId", companyId},
                   {"userId", userId},
                   {"createdAt", "2025-03-05T09:00:00.000"},
                   {"data", data}};
    };
    // The checks after the loop name cases by position: 1 is the user id with blanks, 2 the own
    // product and 3 the own deletion. Add new cases at the end.
    const Case cases[] = {
        {"own customer",
         [&](auto u, auto n) {
             return op("op" + n, "CUSTOMER_CREATE", nullptr, u, customer("k" + n).toMap());
         },
         true},
        {"user id with blanks",
         [&](auto u, auto n) {
             return op("op" + n, "CUSTOMER_CREATE", nullptr, " " + u + " ",
                       customer("k" + n).toMap());
         },
         true},
        {"own product",
         [&](auto u, auto n) {
             return op("op" + n, "PRODUCT_CREATE", nullptr, u, product("q" + n, 1).toMap());
         },
         true},
        {"own deletion",
         [&](auto u, auto n) {
             // The company and the product id are both padded with blanks; " d3 " has to delete
             // products/d3.
             return op("op" + n, "PRODUCT_DELETE", " c1 ", u, Map{{"productId", " d" + n + " "}});
         },
         true},
        {"another type",
         [&](auto u, auto n) {
             return op("op" + n, "CUSTOMER_UPDATE", nullptr, u, customer("k" + n).toMap());
         },
         false},
        {"type in lower case",
         [&](auto u, auto n) {
             return op("op" + n, "customer_create", nullptr, u, customer("k" + n).toMap());
         },
         false},
        {"no type",
         [&](auto u, auto n) {
             return op("op" + n, nullptr, nullptr, u, customer("k" + n).toMap());
         },
         false},
        {"another account's customer",
         [&](auto, auto n) {
             return op("op" + n, "CUSTOMER_CREATE", nullptr, "u-other", customer("k" + n).toMap());
         },
         false},
        {"no user id",
         [&](auto, auto n) {
             return op("op" + n, "PRODUCT_CREATE", nullptr, nullptr, product("q" + n, 1).toMap());
         },
         false},
        {"data not a map",
         [&](auto u, auto n) { return op("op" + n, "CUSTOMER_CREATE", nullptr, u, "x"); }, false},
        {"deletion by another account",
         [&](auto, auto n) {
             return op("op" + n, "PRODUCT_DELETE", "c1", "u-other", Map{{"productId", "d" + n}});
         },
         false},
        {"deletion for another company",
         [&](auto u, auto n) {
             return op("op" + n, "PRODUCT_DELETE", "c2", u, Map{{"productId", "d" + n}});
         },
         false},
        {"deletion without a company",
         [&](auto u, auto n) {
             return op("op" + n, "PRODUCT_DELETE", nullptr, u, Map{{"productId", "d" + n}});
         },
         false},
        {"deletion of a blank id",
         [&](auto u, auto n) {
             return op("op" + n, "PRODUCT_DELETE", "c1", u, Map{{"productId", "  "}});
         },
         false},
        {"no operation id",
         [&](auto u, auto n) {
             return op(nullptr, "CUSTOMER_CREATE", nullptr, u, customer("k" + n).toMap());
         },
         false},
        {"empty operation id",
         [&](auto u, auto n) {
             return op("", "CUSTOMER_CREATE", nullptr, u, customer("k" + n).toMap());
         },
         false},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string n = std::to_string(i++);
        // Gives every deletion case a product to hit, so one that survives was spared and not just
        // absent.
        putProduct("d" + n, 1);
        const Map operation = c.operation(uid, n);
        // An operation that can be applied, placed second: it goes through only if the first is
        // passed over and does not end the replay.
        const Map following =
            op("next" + n, "CUSTOMER_CREATE", nullptr, uid, customer("f" + n).toMap());
        // Writes the list directly, since these entries include forms such as a null id or an
        // unknown type. It also replaces whatever the previous case left queued.
        putList(OfflineQueueService::kStorageKey, {operation, following});

        runSync();
        EXPECT_TRUE(exists(companyPath("customers/f" + n))) << "the following operation is applied";
        const auto left = await(queue.getPendingOperations());
        if (c.applied) {
            EXPECT_TRUE(left.empty());
        } else {
            EXPECT_EQ(left, std::vector<Map>{operation}) << "it stays queued unchanged";
            // Checks all three kinds of effect without regard to the case: no customer created, no
            // product created, no product deleted.
            EXPECT_FALSE(exists(companyPath("customers/k" + n)));
            EXPECT_FALSE(exists(companyPath("products/q" + n)));
            EXPECT_TRUE(exists(companyPath("products/d" + n)));
        }
    }
    // Looks at the effect itself, since for the applied cases the loop only saw that the queue
    // became empty.
    EXPECT_FALSE(exists(companyPath("products/d3"))) << "the own deletion removed its product";
    EXPECT_TRUE(exists(companyPath("customers/k1")));
    EXPECT_TRUE(exists(companyPath("products/q2")));
}

TEST_F(OfflineSyncTest, TheFirstFailingOperationEndsTheReplay) {
    signInOwner();
    const std::string applied = queueCustomer("cust1");
    Map undated = customer("cust2").toMap();
    // The type, account and data kind all fit, so this operation is attempted and fails, unlike
    // those of the previous test, which are passed over.
    undated.erase("createdAt");
    const std::string failing =
        await(queue.enqueue(undated, OfflineOperationType::CustomerCreate, uid));
    const std::string later = queueProduct("p2");

    LogCapture log;
    runSync();
    EXPECT_TRUE(exists(companyPath("customers/cust1")));
    EXPECT_FALSE(exists(companyPath("customers/cust2")));
    EXPECT_FALSE(exists(companyPath("products/p2")));
    // The failed operation stays first and the product behind it is not tried, so queued work is
    // not applied out of order.
    EXPECT_EQ(queued(), (std::vector<std::string>{failing, later}));
    // Ends after the colon because the wording of the error is not fixed here.
    EXPECT_TRUE(log.contains("OFFLINE OPERATION FAILED: " + failing + " CUSTOMER_CREATE: "))
        << log.all();
    (void)applied;

    // A store failure ends it the same way, and the next run retries.
    await(queue.removeOperation(failing));
    hooks().failNext("transaction.commit",
                     cloud::Exception("unavailable", "The service is unavailable."), 1,
                     companyPath("products/p2"));
    runSync();
    // The entry is removed only once it has been applied, so a failed commit leaves it for the
    // next run.
    EXPECT_EQ(queued(), std::vector<std::string>{later});
    runSync();
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(exists(companyPath("products/p2")));
}

TEST_F(OfflineSyncTest, IdsThatCannotBePathSegmentsFailTheirWorkClearly) {
    signInOwner();
    putProduct("p1", 10);
    // In a document path "../p1" would point outside its place, and "a/b" below would count as two
    // segments.
    const std::string badSale = addSale(sale("1", 1, "../p1"));
    const std::string badProduct = queueProduct("a/b");
    const std::string later = queueCustomer("cust1");

    LogCapture log;
    runSync();
    EXPECT_TRUE(pendingSales().empty());
    const auto aside = await(sales.getSalesNeedingAttention());
    ASSERT_EQ(idsOf(aside), std::vector<std::string>{badSale});
    // A search from position 0 that returns 0 means the reason begins with this text.
    EXPECT_EQ(aside[0].get("reason").asString().rfind("Invalid product", 0), 0u);
    // The two kinds of work fail differently: the sale is set aside, while the product stays
    // queued and holds back the customer behind it.
    EXPECT_EQ(queued(), (std::vector<std::string>{badProduct, later}));
    EXPECT_EQ(stockOf("p1"), 10);
    EXPECT_TRUE(log.contains("OFFLINE SALE NEEDS ATTENTION: " + badSale + ": Invalid product"))
        << log.all();
    EXPECT_TRUE(log.contains("OFFLINE OPERATION FAILED: " + badProduct +
                             " PRODUCT_CREATE: Invalid product"))
        << log.all();
    EXPECT_FALSE(replay->isRunning());
}

TEST_F(OfflineSyncTest, ASaleSubmittedTwiceIsRecordedOnce) {
    signInOwner();
    putProduct("p1", 10);
    const auto s = sale("1741166000000", 3);
    const std::string id = addSale(s);
    queueCustomer("cust1");

    // Recorded, but its removal from the list fails: it stays pending and the phase ends.
    faulty->failWrites(OfflineSaleService::kStorageKey);
    // Spans both runs, so it sees the failure of the first and the record line of the second.
    LogCapture log;
    runSync();
    EXPECT_EQ(stockOf("p1"), 7);
    // The backend already has the sale, so the stock is down to 7, but the entry is still listed
    // and will be submitted again.
    EXPECT_EQ(pendingSales(), std::vector<std::string>{id});
    EXPECT_TRUE(queued().empty()) << "the queue is still replayed";
    EXPECT_TRUE(log.contains("OFFLINE SALE FAILED: " + id)) << log.all();

    // The next run finds it recorded: nothing is written again and it is removed.
    runSync();
    EXPECT_EQ(stockOf("p1"), 7);
    // No second number is given out: the run finds the existing recording and logs its invoice
    // number as the result.
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), Value(1));
    EXPECT_TRUE(pendingSales().empty());
    EXPECT_TRUE(log.contains("OFFLINE SALE RECORDED: " + id + " INV-2025-000001")) << log.all();

    // The same sale stored twice: one recording, both entries removed.
    addSale(s);
    addSale(s);
    runSync();
    EXPECT_EQ(stockOf("p1"), 7);
    EXPECT_TRUE(pendingSales().empty());
}

TEST_F(OfflineSyncTest, AFailedProfileReadFailsTheRunAndClearsTheFlag) {
    signInOwner();
    putProduct("p1", 10);
    const std::string pending = addSale(sale("1", 1));
    const std::string op = queueCustomer("cust1");

    // Fails the profile read once, before the run has looked at a single entry.
    hooks().failNext("get", cloud::Exception("unavailable", "The service is unavailable."), 1,
                     "users/" + uid);
    // This error reaches the caller of sync(), whereas the failures of single sales and operations
    // above were logged and the run ended normally.
    EXPECT_CLOUD_ERROR(replay->sync(), "unavailable");
    // The flag has to be cleared on this way out too, or every later sync would return at once.
    EXPECT_FALSE(replay->isRunning());
    EXPECT_EQ(pendingSales(), std::vector<std::string>{pending});
    EXPECT_EQ(queued(), std::vector<std::string>{op}) << "the queue phase does not run";

    runSync();
    EXPECT_TRUE(pendingSales().empty());
    EXPECT_TRUE(queued().empty());
}

TEST_F(OfflineSyncTest, OperationsQueuedDuringARunWaitForTheNextRun) {
    signInOwner();
    queueCustomer("cust1");

    // Stops the run in the middle of applying the first operation, when it has already read the
    // queue.
    auto held = hooks().deferNext("transaction.commit", companyPath("customers/cust1"));
    auto running = replay->sync();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    // This has to finish while the run is held, so the run must not keep the list locked during
    // its backend calls.
    const std::string late = queueCustomer("cust2");
    held.release();
    await(std::move(running));
    EXPECT_TRUE(exists(companyPath("customers/cust1")));
    EXPECT_FALSE(exists(companyPath("customers/cust2")));
    // The late entry also has to survive the removal of the first one: writing back the list as
    // read at the start would lose it.
    EXPECT_EQ(queued(), std::vector<std::string>{late});

    runSync();
    EXPECT_TRUE(exists(companyPath("customers/cust2")));
}

TEST_F(OfflineSyncTest, TheSharedInstanceCanBeReplacedForTests) {
    OfflineSyncService::setInstanceForTesting(replay);
    // The addresses are compared because instance() has to return this very object, not an equal
    // one.
    EXPECT_EQ(&OfflineSyncService::instance(), replay.get());
    signInOwner();
    queueCustomer("cust1");
    await(OfflineSyncService::instance().sync());
    EXPECT_TRUE(exists(companyPath("customers/cust1")));
    // The replay belongs to this test's backend and store, so it must not stay behind as the
    // shared instance for the tests that follow.
    OfflineSyncService::resetForTesting();
}

}  // namespace
