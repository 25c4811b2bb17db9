// The sales page's list of offline sales that need attention: shown with reasons, and only an
// owner or admin retries or discards (discarding leaves an activity record).
#include <string>

#include "offline/offline_fixture.h"
#include "service_fixture.h"

#include "models/business_transaction.h"
#include "models/date_time.h"
#include "sales/offline_sales_attention.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/pending_offline_sale.h"

namespace {

using cloud::Map;
using cloud::Value;
using ostrel::OfflineSalesAttention;
using testsupport::await;

// A sale of 2 x 100 = 200 whose names make up the title "Rice x 2 for Ada Obi" checked below.
ostrel::BusinessTransaction riceSale(const std::string& id) {
    return ostrel::BusinessTransaction(ostrel::BusinessTransaction::Fields{
        .id = id,
        .customerId = "cust1",
        .customerName = "Ada Obi",
        .productId = "p1",
        .productName = "Rice",
        .quantity = 2,
        .unitPrice = 100.0,
        .totalAmount = 200.0,
        .date = ostrel::DateTime::parse("2025-03-05T09:30:00"),
        .branchId = "b1",
    });
}

class OfflineAttentionTest : public testsupport::ServiceFixture,
                             public testsupport::PreferencesFixture {
protected:
    // faulty is inherited, and base classes are built before members, so it is ready when sales
    // takes it.
    OfflineAttentionTest() : sales(faulty) {}

    // The role in the profile is what decides between the two tests: an owner may manage the list,
    // staff may not.
    void signInAs(const std::string& role) {
        signIn();
        setProfile({{"companyId", "c1"}, {"role", role}, {"name", "Ada"}});
    }
    // A sale set aside with a reason, as the replay leaves it.
    std::string setAside(const std::string& saleId, const std::string& reason) {
        // Returns the id of the pending entry, which list.retry and list.discard take. It is not
        // the sale's own id, such as "s1".
        const std::string id = await(sales.addPendingSale(
            "c1", ostrel::PendingOfflineSale::saleData(riceSale(saleId), "0803"), "u1"));
        EXPECT_TRUE(await(sales.setAsideForAttention(id, reason)));
        return id;
    }
    void attach() {
        // A counter stands in for the replay, so a retry shows that it asked for one without any
        // sale being sent. Call this before reload.
        list.useForTesting(std::make_shared<ostrel::DatabaseService>(db, auth), sales,
                           [this]() -> QCoro::Task<void> {
                               ++replays;
                               co_return;
                           });
    }
    // The list works in asynchronous steps, so each action needs this wait before its result is
    // checked.
    void settle() {
        ASSERT_TRUE(testsupport::waitUntil([&] { return list.runningSteps() == 0; }));
    }
    QString roleAt(int row, int role) const {
        return list.data(list.index(row), role).toString();
    }

    ostrel::OfflineSaleService sales;
    OfflineSalesAttention list;
    int replays = 0;
};

TEST_F(OfflineAttentionTest, AnOwnerSeesReasonsAndRetriesOrDiscardsWithARecord) {
    signInAs("owner");
    const std::string first = setAside("s1", "Product could not be found.");
    const std::string second = setAside("s2", "Not enough stock available. Available: 1");
    attach();
    list.reload();
    settle();
    ASSERT_EQ(list.count(), 2);
    EXPECT_TRUE(list.canManage());
    // Row 0 is the sale that was set aside first.
    EXPECT_EQ(roleAt(0, OfflineSalesAttention::ReasonRole), "Product could not be found.");
    EXPECT_EQ(roleAt(0, OfflineSalesAttention::TitleRole), "Rice x 2 for Ada Obi");

    list.discard(QString::fromStdString(first));
    settle();
    EXPECT_EQ(list.count(), 1);
    const auto logs = await(db.collection("companies/c1/activityLogs").get());
    ASSERT_EQ(logs.size(), 1u);
    const Map record = logs.docs()[0].data();
    EXPECT_EQ(record.get("action"), Value("offline_sale_discarded"));
    EXPECT_EQ(record.get("reason"), Value("Product could not be found."));
    // The record names the sale itself, not the pending entry that was discarded.
    EXPECT_EQ(record.get("entityId"), Value("s1"));

    list.retry(QString::fromStdString(second));
    settle();
    EXPECT_EQ(replays, 1);
    EXPECT_EQ(list.count(), 0);
    // The retried sale has left the list and is pending again under the same id. It stays there
    // because the replay here only counts.
    EXPECT_EQ(testsupport::idsOf(await(sales.getPendingSales())),
              std::vector<std::string>{second});
}

TEST_F(OfflineAttentionTest, StaffSeeTheListButCannotChangeIt) {
    signInAs("staff");
    const std::string id = setAside("s1", "Product could not be found.");
    attach();
    list.reload();
    settle();
    EXPECT_EQ(list.count(), 1);
    EXPECT_FALSE(list.canManage());

    list.discard(QString::fromStdString(id));
    list.retry(QString::fromStdString(id));
    // A step started in spite of the role would finish here, so the checks below would see its
    // effects.
    settle();
    EXPECT_EQ(list.count(), 1);
    // The stored entries are checked as well as the list, since the rows alone would not show a
    // change made underneath.
    EXPECT_EQ(testsupport::idsOf(await(sales.getSalesNeedingAttention())),
              std::vector<std::string>{id});
    EXPECT_EQ(count("companies/c1/activityLogs"), 0u);
    EXPECT_EQ(replays, 0);
}

}  // namespace
