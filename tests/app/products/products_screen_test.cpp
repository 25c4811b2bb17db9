// The products screen over the embedded backend: loading online and from the page cache, the
// offline decision of a new product, the queue, restocks as one transaction, branch
// assignment and deletion by id.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cloud/exception.h>

#include "products_fixture.h"

using namespace ostrel;
using productstest::ProductsFixture;
using testsupport::await;

namespace {

// Builds the text shown for a store failure: "internal" and "injected" give "[internal] injected".
QString errorOf(const char* code, const char* message) {
    return QString("[%1] %2").arg(code, message);
}

class ProductsLoad : public ProductsFixture {};

// Follows an owner's load from the stored documents to the branch choices, the rows and the kept
// page. One product has a branch and a stock under the limit, the other has neither, so each row
// flag is seen both true and false.
TEST_F(ProductsLoad, OwnerGetsCompanyThenBranchesAndThePageIsCached) {
    const std::string uid = member("owner", "", "");
    put("companies/c1", cloud::Map{{"companyName", std::string("  Ade Stores ")}});
    put("companies/c1/branches/b1", cloud::Map{{"name", std::string("Ikeja")}});
    // A branch document without a name still becomes a choice, under a substitute name.
    put("companies/c1/branches/b2", cloud::Map{{"status", std::string("active")}});
    seed(product("p1", 3));
    seed(product("p2", 9, ""));

    auto screen = open();
    // The company comes first, with its own id in the place of a branch id and its stored name
    // trimmed.
    const std::vector<ProductsScreen::BranchChoice> expected{
        {"c1", "Ade Stores"}, {"b1", "Ikeja"}, {"b2", "Unnamed Branch"}};
    EXPECT_EQ(screen->branches(), expected);
    EXPECT_EQ(idsOf(screen->products()), (std::vector<std::string>{"p1", "p2"}));
    // The page is kept under the user's uid, and it holds the same products in the same order as
    // the screen.
    EXPECT_EQ(cachedIds(uid), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();

    const QVariantList rows = screen->rows();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap low = rows[0].toMap();
    EXPECT_EQ(low["selling"].toString(), QString::fromUtf8("Selling: ₦10.00"));
    EXPECT_EQ(low["stock"].toString(), "Stock: 3");
    EXPECT_EQ(low["branch"].toString(), "Branch: Ikeja");
    EXPECT_TRUE(low["lowStock"].toBool());
    // Assignment is offered for a product without a branch; p1 already has one.
    EXPECT_FALSE(low["canAssign"].toBool());
    const QVariantMap noBranch = rows[1].toMap();
    EXPECT_EQ(noBranch["branch"].toString(), "");
    EXPECT_FALSE(noBranch["lowStock"].toBool());
    EXPECT_TRUE(noBranch["canAssign"].toBool());
}

// Stored products that cannot be converted are left out of the list, counted and said on the
// screen; the others show and nothing is written to the bad ones.
TEST_F(ProductsLoad, UnreadableProductsAreLeftOutCountedAndSaid) {
    member("owner");
    seed(product("p1", 3));
    cloud::Map bad = product("p2", 4).toMap();
    // Text where a number belongs makes the conversion of this one document fail.
    bad.set("stockQuantity", cloud::Value("ten"));
    put(productPath("p2"), bad);
    seed(product("p3", 5));

    auto screen = open();
    EXPECT_EQ(idsOf(screen->products()), (std::vector<std::string>{"p1", "p3"}));
    EXPECT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(screen->unreadableCount(), 1);
    EXPECT_EQ(screen->unreadableNote(), "1 record could not be read.");
    // Compared as a whole map, so a repair or a default written back during the load would be
    // noticed.
    EXPECT_EQ(read(productPath("p2")), bad);

    cloud::Map worse = product("p4", 1).toMap();
    worse.set("sellingPrice", cloud::Value("cheap"));
    put(productPath("p4"), worse);
    // A screen counts during its own load, so a new one is opened after the store changed. It
    // meets the bad stock of p2 and the bad price of p4, and the note changes to the plural.
    auto again = open();
    EXPECT_EQ(again->products().size(), 2u);
    EXPECT_EQ(again->unreadableNote(), "2 records could not be read.");

    // Once the documents are mended, the next load takes them in again and the note is empty, with
    // no count carried over from earlier screens.
    put(productPath("p2"), product("p2", 4).toMap());
    put(productPath("p4"), product("p4", 1).toMap());
    auto mended = open();
    EXPECT_EQ(mended->products().size(), 4u);
    EXPECT_EQ(mended->unreadableCount(), 0);
    EXPECT_EQ(mended->unreadableNote(), "");
}

TEST_F(ProductsLoad, StockEqualToTheLimitIsLowOneAboveIsNot) {
    member("staff", "b1", "Ikeja");
    seed(product("p1", 5));
    seed(product("p2", 6));
    auto screen = open();
    const QVariantList rows = screen->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].toMap()["lowStock"].toBool());
    EXPECT_FALSE(rows[1].toMap()["lowStock"].toBool());
    // Staff get no branch choices, unlike the owner above.
    EXPECT_TRUE(screen->branches().empty());
}

// Opens once online to fill the cache, then again offline, and compares both the contents and the
// number of store calls.
TEST_F(ProductsLoad, OfflineShowsTheCachedPageWithoutReadingTheStore) {
    const std::string uid = member("manager", "b1", "Ikeja");
    seed(product("p1", 4));
    open();  // fills the cache
    // Stored after the page was kept, so p9 would appear in the list if the screen read the store.
    put(productPath("p9"), product("p9", 1).toMap());
    setOnline(false);
    // Reset after the setup, whose own reads and writes would otherwise be counted.
    hooks().resetCounts();

    auto screen = open();
    EXPECT_EQ(idsOf(screen->products()), (std::vector<std::string>{"p1"}));
    // Role and branch name are available although no profile was read, so they come from what was
    // kept as well.
    EXPECT_EQ(screen->role(), "manager");
    EXPECT_EQ(screen->branchName(), "Ikeja");
    EXPECT_EQ(hooks().callCount("query"), 0);
    EXPECT_EQ(hooks().callCount("get"), 0);
}

// Nothing was opened online before, so no page is kept for this user. The two switches do
// different things: setOnline(false) makes the screen look for a page, and the hook makes the
// store refuse the load that follows.
TEST_F(ProductsLoad, OfflineWithoutAPageGoesOnToTheOnlineLoadAndReportsItsFailure) {
    member("staff", "b1");
    setOnline(false);
    hooks().setOffline(true);
    auto screen = open();
    EXPECT_TRUE(screen->products().empty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Error loading products: [unavailable]"))
        << shown[0].toStdString();
}

// Covers two gaps one after the other: a signed-in user without a profile document, then a profile
// that names no company.
TEST_F(ProductsLoad, MissingProfileAndCompanyAreReported) {
    signIn();
    auto first = open();
    setProfile(cloud::Map{{"role", std::string("owner")}});
    auto second = open();
    // Comparing the whole list also checks that each failed load reports once.
    EXPECT_EQ(shown, (QStringList{
                         "Error loading products: Exception: User profile not found.",
                         "Error loading products: Exception: Company information was not found."}));
}

// A failed first read must neither empty the kept page nor let a later change overwrite it.
TEST_F(ProductsLoad, FailedFirstReadKeepsTheGoodSnapshot) {
    const std::string uid = member("staff", "b1", "Ikeja");
    seed(product("p1", 4));
    seed(product("p2", 8));
    open();
    // Makes sure that there is a good page to lose; the comparison at the end would mean nothing
    // without it.
    ASSERT_EQ(cachedIds(uid), (std::vector<std::string>{"p1", "p2"}));

    // A lost connection during the read: the kept page is shown.
    hooks().failNext("query", cloud::Exception("unavailable", "connection lost"), 1,
                     "companies/c1/products");
    // The injected failure applies to one query on the products path, so it is used up here and
    // the next step sets its own.
    auto fallback = open();
    EXPECT_EQ(idsOf(fallback->products()), (std::vector<std::string>{"p1", "p2"}));

    // Any other failure: an empty screen, and an add on it leaves the snapshot alone.
    shown.clear();
    hooks().failNext("query", cloud::Exception("permission-denied", "denied"), 1,
                     "companies/c1/products");
    auto failed = open();
    // A refused read does not fall back to the kept page, although that page exists.
    EXPECT_TRUE(failed->products().empty());
    ASSERT_EQ(shown.size(), 1);
    // The list on this screen now consists of the new product alone. Keeping it as the page would
    // replace p1 and p2 with Beans.
    failed->_addProduct();
    EXPECT_EQ(failed->saveAddDialog("Beans", "", "1", "2", "3", "4", "b1"), "");
    settle(*failed);
    EXPECT_EQ(cachedIds(uid), (std::vector<std::string>{"p1", "p2"}));
}

// ---- adding: the offline decision ----

struct SaveCase {
    const char* label;
    // What the connectivity service reports, independent of whether the store then fails.
    bool online;
    const char* failure;  // code of the store failure of the save, or nullptr
    // Stored means written to the store, Queued kept for later, and Failed neither of the two.
    enum Outcome { Stored, Queued, Failed } outcome;
};

// Runs the one test body below once for each SaveCase.
class AddDecision : public ProductsFixture, public ::testing::WithParamInterface<SaveCase> {};

// Opens the add dialog, saves one product under the conditions of the case, and checks the store,
// the queue, the list, the dialog and the message together.
TEST_P(AddDecision, StoresQueuesOrFails) {
    const SaveCase& c = GetParam();
    const std::string uid = member("staff", "b1", "Ikeja");
    auto screen = open();
    // Set after the screen has loaded, so that the connection state affects the save and not the
    // load.
    setOnline(c.online);
    // Fails a single commit on the products path.
    if (c.failure)
        hooks().failNext("commit", cloud::Exception(c.failure, "injected"), 1,
                         "companies/c1/products");

    screen->_addProduct();
    ASSERT_TRUE(screen->addDialogOpen());
    EXPECT_EQ(screen->addDialogBranchId(), "b1");
    // An empty result means that the input was accepted, not that the product is stored; the
    // outcome comes later. The spaces around the name are trimmed, as the queued operation shows.
    EXPECT_EQ(screen->saveAddDialog(" Rice ", "bag", "20", "25", "10", "5", "b1"), "") << c.label;
    // Checked before settle(), while the save may still be running. The id is taken now because a
    // failed save removes the product from the list again.
    ASSERT_EQ(screen->products().size(), 1u);  // shown at once
    const std::string id = screen->products()[0].id();
    settle(*screen);

    const auto ops = queued();
    switch (c.outcome) {
        case SaveCase::Stored:
            EXPECT_TRUE(exists(productPath(id))) << c.label;
            EXPECT_TRUE(ops.empty()) << c.label;
            EXPECT_EQ(shown, QStringList{ProductsScreen::kSavedOnline}) << c.label;
            // An online save also leaves one entry in the activity log.
            EXPECT_EQ(count("companies/c1/activityLogs"), 1u) << c.label;
            break;
        case SaveCase::Queued:
            EXPECT_FALSE(exists(productPath(id))) << c.label;
            ASSERT_EQ(ops.size(), 1u) << c.label;
            EXPECT_EQ(ops[0].get("type").asString(), "PRODUCT_CREATE");
            EXPECT_EQ(ops[0].get("userId").asString(), uid);
            // A queued creation carries no company: the field is either absent or null. A queued
            // deletion does carry it.
            EXPECT_FALSE(ops[0].contains("companyId") && !ops[0].get("companyId").isNull());
            EXPECT_EQ(ops[0].get("data").asMap().get("id").asString(), id);
            EXPECT_EQ(ops[0].get("data").asMap().get("name").asString(), "Rice");
            // A queued product stays in the list, just like a stored one.
            EXPECT_EQ(screen->products().size(), 1u);
            EXPECT_EQ(shown, QStringList{ProductsScreen::kSavedOffline}) << c.label;
            break;
        case SaveCase::Failed:
            EXPECT_TRUE(ops.empty()) << c.label;
            // The product that was shown at once is taken back, and the dialog stays open so that
            // the user can try again.
            EXPECT_TRUE(screen->products().empty()) << "an unsaved product stays shown";
            EXPECT_TRUE(screen->addDialogOpen());
            EXPECT_EQ(shown,
                      QStringList{"Error saving product: " + errorOf(c.failure, "injected")});
            break;
    }
    if (c.outcome != SaveCase::Failed) {
        EXPECT_FALSE(screen->addDialogOpen());
    }
}

// Two store failures, "unavailable" and "deadline-exceeded", lead to the queue as being offline
// does. "permission-denied" and "internal" are reported instead and leave nothing queued.
INSTANTIATE_TEST_SUITE_P(
    Table, AddDecision,
    ::testing::Values(SaveCase{"online", true, nullptr, SaveCase::Stored},
                      SaveCase{"offline flag", false, nullptr, SaveCase::Queued},
                      SaveCase{"unavailable", true, "unavailable", SaveCase::Queued},
                      SaveCase{"deadline", true, "deadline-exceeded", SaveCase::Queued},
                      SaveCase{"denied", true, "permission-denied", SaveCase::Failed},
                      SaveCase{"internal", true, "internal", SaveCase::Failed}));

class ProductsAdd : public ProductsFixture {};

// The product is stored: a page cache that cannot follow must not report the save as failed or
// take the product off the list.
TEST_F(ProductsAdd, ASavedProductStaysWhenOnlyTheCacheWriteFails) {
    member("staff", "b1", "Ikeja");
    auto screen = open();
    const QString file = preferences.store->filePath();
    // Waits until the page from the first load has reached the file. A write still under way could
    // otherwise create the file again after it is removed.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return preferences.stored(ostrel::ProductOfflineCacheService::kStorageKey).has_value();
    }));
    // The preferences file can no longer be replaced.
    ASSERT_TRUE(QFile::remove(file));
    // A directory now has the file's name, so writing the preferences fails while the store goes
    // on working.
    ASSERT_TRUE(QDir().mkpath(file));

    screen->_addProduct();
    EXPECT_EQ(screen->saveAddDialog("Rice", "bag", "20", "25", "10", "5", "b1"), "");
    settle(*screen);
    ASSERT_EQ(screen->products().size(), 1u);
    EXPECT_TRUE(exists(productPath(screen->products()[0].id())));
    EXPECT_FALSE(screen->addDialogOpen());
    // A single message, the one for a successful save: the failed cache write is not shown to the
    // user.
    EXPECT_EQ(shown, QStringList{ProductsScreen::kSavedOnline});
    // Clears the directory away before the fixture is torn down.
    ASSERT_TRUE(QDir(file).removeRecursively());
}

// Tries one bad value after another on the same open dialog, then checks that none of them left a
// product or a queued operation behind.
TEST_F(ProductsAdd, RefusedInputKeepsTheDialogAndAddsNothing) {
    member("admin");
    auto screen = open();
    screen->_addProduct();
    EXPECT_EQ(screen->addDialogBranchId(), "c1");  // the company itself first
    for (const char* price : {"nan", "inf", "-inf", "abc"})
        EXPECT_EQ(screen->saveAddDialog("Rice", "", price, "2", "1", "5", "c1"),
                  ProductsScreen::kInvalidProduct);
    EXPECT_EQ(screen->saveAddDialog("Rice", "", "1", "2", "nan", "5", "c1"),
              ProductsScreen::kInvalidProduct);
    // The numbers are good here and the branch is missing, which gets an answer of its own.
    EXPECT_EQ(screen->saveAddDialog("Rice", "", "1", "2", "1", "5", ""),
              ProductsScreen::kSelectBranch);
    EXPECT_TRUE(screen->addDialogOpen());
    EXPECT_TRUE(screen->products().empty());
    EXPECT_TRUE(queued().empty());
}

// The same empty branch that an admin is refused above is accepted from an owner. Staff without a
// branch are stopped earlier, before the dialog opens.
TEST_F(ProductsAdd, OwnerMaySaveWithoutBranchStaffWithoutBranchCannotOpen) {
    member("owner");
    auto owner = open();
    owner->_addProduct();
    EXPECT_EQ(owner->saveAddDialog("Rice", "", "1", "2", "1", "5", ""), "");
    settle(*owner);
    EXPECT_EQ(shown, QStringList{ProductsScreen::kSavedOnline});

    shown.clear();
    // The same user becomes staff without a branch, and a second screen is opened to load that
    // profile.
    setProfile(cloud::Map{{"companyId", std::string("c1")}, {"role", std::string("staff")}});
    auto staff = open();
    staff->_addProduct();
    EXPECT_FALSE(staff->addDialogOpen());
    EXPECT_EQ(shown, QStringList{ProductsScreen::kNotAssigned});
}

TEST_F(ProductsAdd, CancelShowsNothing) {
    member("staff", "b1");
    auto screen = open();
    screen->_addProduct();
    screen->cancelAddDialog();
    // Outlasts the delay of the add message, so an empty list afterwards means that no message was
    // coming.
    settle(*screen);
    EXPECT_FALSE(screen->addDialogOpen());
    EXPECT_TRUE(shown.isEmpty());
}

// ---- restocks ----

class ProductsRestock : public ProductsFixture {};

// The screen loads p1 with stock 10, another till brings it to 6, and restocks of 5 and 3 must
// give 6 + 5 + 3 = 14. Counting from the loaded stock would give 18, and losing one of the
// restocks would give 11 or 9.
TEST_F(ProductsRestock, ConcurrentRestocksAndAnotherTillsSaleAllCount) {
    const std::string uid = member("staff", "b1");
    seed(product("p1", 10));
    seed(product("p2", 7));
    auto screen = open();
    // Another till sells 4 and changes p2 after this screen loaded.
    put(productPath("p1"), product("p1", 6).toMap());
    put(productPath("p2"), product("p2", 99).toMap());

    // Both restocks are confirmed before either is waited for, so they can overlap.
    screen->_restockProduct(0);
    ASSERT_TRUE(screen->confirmRestock("5"));
    screen->_restockProduct(0);
    ASSERT_TRUE(screen->confirmRestock("3"));
    settle(*screen);

    EXPECT_EQ(stored("p1").stockQuantity(), 14);
    // The screen still holds p2 with stock 7. Writing its whole list back would undo the 99.
    EXPECT_EQ(stored("p2").stockQuantity(), 99)
        << "a restock wrote a stale copy of another product";
    EXPECT_EQ(screen->products()[0].stockQuantity(), 14);
    EXPECT_EQ(count("companies/c1/activityLogs"), 2u);
    ASSERT_EQ(shown.size(), 2);
    // Just this message is looked for, because either restock may be committed last. That one
    // reports 14, and the other reports 11 or 9, depending on the order.
    EXPECT_TRUE(shown.contains("Product p1 restocked successfully. New stock: 14"))
        << shown.join('\n').toStdString();
    // The page offline shows the stored stock, not the stock from before the restocks.
    auto page = testsupport::await(ostrel::ProductOfflineCacheService::instance().loadPage(uid));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->products[0].stockQuantity(), 14);
}

// The dialog accepts the quantity and the action itself fails, so the error arrives as a message
// and the stock stays 10 both in the store and on screen.
TEST_F(ProductsRestock, ProductWithoutBranchFailsBeforeAnyWrite) {
    member("owner");
    seed(product("p1", 10, ""));
    auto screen = open();
    screen->_restockProduct(0);
    ASSERT_TRUE(screen->confirmRestock("5"));
    settle(*screen);
    EXPECT_EQ(stored("p1").stockQuantity(), 10);
    EXPECT_EQ(screen->products()[0].stockQuantity(), 10);
    EXPECT_EQ(
        shown,
        QStringList{"Error saving restock: Exception: Product branch information is missing."});
}

// The quantity has to be a whole number above zero. Each refusal returns false and leaves the
// dialog open for the next text, without a message.
TEST_F(ProductsRestock, BadQuantityKeepsTheDialogSilently) {
    member("staff", "b1");
    seed(product("p1", 10));
    auto screen = open();
    screen->_restockProduct(0);
    for (const char* text : {"0", "-2", "ten", "1.5", "nan"})
        EXPECT_FALSE(screen->confirmRestock(text)) << text;
    EXPECT_TRUE(screen->restockDialogOpen());
    EXPECT_EQ(screen->restockDialogTitle(), "Restock Product p1");
    settle(*screen);
    EXPECT_TRUE(shown.isEmpty());
}

// ---- branch assignment ----

class ProductsAssign : public ProductsFixture {};

// Assigns the same product twice, first with a failing commit and then with a good one. The stored
// stock differs from the one on screen, to show which fields are written.
TEST_F(ProductsAssign, WritesOnlyTheBranchAndPutsThePreviousVersionBackOnFailure) {
    member("admin");
    put("companies/c1/branches/b1", cloud::Map{{"name", std::string("Ikeja")}});
    seed(product("p1", 10, ""));
    auto screen = open();
    // The store now has stock 3 while the screen still holds 10.
    put(productPath("p1"), product("p1", 3, "").toMap());  // a sale elsewhere

    screen->_assignProductBranch(0);
    ASSERT_TRUE(screen->assignDialogOpen());
    EXPECT_EQ(screen->assignDialogBranchId(), "c1");  // an admin starts on the company
    hooks().failNext("commit", cloud::Exception("permission-denied", "denied"));
    ASSERT_TRUE(screen->confirmAssign("b1"));
    settle(*screen);
    // The product is without a branch again after the failed commit, so the row can be assigned
    // once more.
    EXPECT_EQ(screen->products()[0].branchId(), "");
    EXPECT_EQ(shown, QStringList{"Error assigning product branch: [permission-denied] denied"});

    shown.clear();
    screen->_assignProductBranch(0);
    // The refusal leaves the dialog open, which is why the next line can confirm without opening
    // it again.
    EXPECT_FALSE(screen->confirmAssign(""));  // an admin must choose
    ASSERT_TRUE(screen->confirmAssign("b1"));
    settle(*screen);
    EXPECT_EQ(stored("p1").branchId(), "b1");
    // Writing the screen's copy of the product would have stored 10 here.
    EXPECT_EQ(stored("p1").stockQuantity(), 3) << "the stale stock was written back";
    EXPECT_EQ(shown, QStringList{"Product p1 assigned to Ikeja successfully."});
}

// ---- deletion ----

class ProductsDelete : public ProductsFixture {};

// Rows shown under a search do not match positions in the full list, and the list changes while
// the dialog is open. The deletion therefore has to go by the id that was chosen when the dialog
// opened.
TEST_F(ProductsDelete, RemovesTheConfirmedProductByIdAfterTheListShifted) {
    member("staff", "b1");
    // p3 is the one that does not match the search, so the rows shown are p1, p2 and p4. Row 2 is
    // p4, whereas position 2 in the full list is p3.
    for (const char* id : {"p1", "p2", "p3", "p4"})
        seed(product(id, 10, "b1", 10.0, id == std::string("p3") ? "Sugar" : "Rice"));
    auto screen = open();
    screen->setSearchText("rice");
    ASSERT_EQ(screen->rows().size(), 3);
    screen->_deleteProduct(2);  // p4, shown third
    EXPECT_EQ(screen->deleteDialogText(), "Are you sure you want to delete Rice?");
    // While the dialog is open another deletion shifts the list.
    await(screen->_deleteConfirmed("p1"));
    // With p1 gone the search shows just p2 and p4, so row 2 no longer exists; p4 must go all the
    // same.
    screen->confirmDelete();
    settle(*screen);
    EXPECT_EQ(idsOf(screen->products()), (std::vector<std::string>{"p2", "p3"}));
    EXPECT_FALSE(exists(productPath("p4")));
    EXPECT_TRUE(exists(productPath("p3")));
    EXPECT_EQ(shown, (QStringList{ProductsScreen::kDeletedOnline, ProductsScreen::kDeletedOnline}));
}

// Queues a creation offline, deletes that product online and then deletes p1 offline, which leaves
// three operations whose order matters.
TEST_F(ProductsDelete, PendingCreationOrOfflineQueuesTheDeletion) {
    const std::string uid = member("staff", "b1");
    seed(product("p1", 10));
    auto screen = open();
    setOnline(false);
    screen->_addProduct();
    ASSERT_EQ(screen->saveAddDialog("Beans", "", "1", "2", "3", "4", "b1"), "");
    settle(*screen);
    // The new product follows p1 in the list.
    const std::string newId = screen->products()[1].id();
    setOnline(true);
    shown.clear();

    // Online, but its creation is still queued: the deletion is queued behind it.
    screen->_deleteProduct(1);
    screen->confirmDelete();
    settle(*screen);
    EXPECT_EQ(idsOf(screen->products()), (std::vector<std::string>{"p1"}));
    // The deletion also reaches the kept page, so the product does not come back in an offline
    // load.
    EXPECT_EQ(cachedIds(uid), (std::vector<std::string>{"p1"}));

    // Offline: queued too, with the other message.
    setOnline(false);
    screen->_deleteProduct(0);
    screen->confirmDelete();
    settle(*screen);
    // A queued deletion takes the product off the screen but leaves the document in the store for
    // now.
    EXPECT_TRUE(exists(productPath("p1")));
    EXPECT_TRUE(screen->products().empty());

    const auto ops = queued();
    // The creation comes first, then its deletion, then that of p1. Run the other way round, the
    // creation would bring a deleted product back.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].get("type").asString(), "PRODUCT_DELETE");
    EXPECT_EQ(ops[1].get("data").asMap().get("productId").asString(), newId);
    EXPECT_EQ(ops[1].get("companyId").asString(), "c1");
    EXPECT_EQ(ops[2].get("data").asMap().get("productId").asString(), "p1");
    // The message follows the connection, not the queue: the first deletion was queued too, but it
    // was made online.
    EXPECT_EQ(shown,
              (QStringList{ProductsScreen::kDeletedOnline, ProductsScreen::kDeletedOffline}));
}

// A refused commit leaves the product in the list and is reported with its code.
TEST_F(ProductsDelete, FailureKeepsTheProduct) {
    member("staff", "b1");
    seed(product("p1", 10));
    auto screen = open();
    hooks().failNext("commit", cloud::Exception("permission-denied", "denied"));
    screen->_deleteProduct(0);
    screen->confirmDelete();
    settle(*screen);
    EXPECT_EQ(screen->products().size(), 1u);
    EXPECT_EQ(shown, QStringList{"Error deleting product: [permission-denied] denied"});
}

// The screen is destroyed right after the deletion has started. The deletion must still reach the
// store without touching the screen that is gone, and no message appears.
TEST_F(ProductsDelete, ClosedScreenChangesNothingOnScreen) {
    member("staff", "b1");
    seed(product("p1", 10));
    auto screen = open();
    screen->_deleteProduct(0);
    screen->confirmDelete();
    screen.reset();
    // settle() needs a screen to ask about running actions, so a fixed time is allowed instead.
    testsupport::drainEvents(std::chrono::milliseconds(200));
    EXPECT_FALSE(exists(productPath("p1")));
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
