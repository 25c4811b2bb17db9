// The console's pages over the store: who may read, the companies, members and activity in
// their order and shape, load failures, overlapping loads and a page closed while it waits.
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cloud/exception.h>

#include "platform_fixture.h"

using ostrel::PlatformOwnerActivityScreen;
using ostrel::PlatformOwnerCompaniesScreen;
using ostrel::PlatformOwnerScreen;
using ostrel::PlatformOwnerUsersScreen;

namespace {

// Compared in full with what a page shows when its reader is not a platform owner. Signed-out
// users get the same text as signed-in ones without the role.
constexpr const char* kDenied = "Access denied. Platform Owner authorization could not be verified.";

class ConsoleTest : public platformtest::PlatformFixture {
protected:
    // Gives each company one member and one activity, so each of the three pages lists exactly two
    // entries. The tests that count rows rely on this balance: an extra member here would break
    // them.
    void seedTwoCompanies() {
        company("c1", cloud::Map{{"name", "beta Stores"}, {"ownerId", " u1 "}});
        company("c2", cloud::Map{{"name", "Alpha Foods"}});
        member("c1", "m1", cloud::Map{{"userId", "u1"}, {"name", "Bola"}, {"role", "owner"}});
        member("c2", "m2", cloud::Map{{"userId", "u2"}, {"name", "Ada"}, {"role", "staff"}});
        activity("c1", "a1", cloud::Map{{"action", "sale"}, {"timestamp", "2025-03-05T10:00:00.000"}});
        activity("c2", "a2", cloud::Map{{"action", "sale"}, {"timestamp", "2025-03-06T10:00:00.000"}});
    }
};

// ---- Home ----

TEST(PlatformHome, OffersTheSevenPagesInOrderAndAsksForTheChosenOne) {
    // The home page needs no store and no account, so it is tested without the fixture.
    PlatformOwnerScreen home;
    EXPECT_EQ(platformtest::titles(home.cards()),
              (QStringList{"Companies", "Platform Users", "Platform Activity", "Support",
                           "Global Announcements", "Platform Configuration", "Security Settings"}));
    QSignalSpy spy(&home, &PlatformOwnerScreen::openRequested);
    // Positions count from zero, so 3 is the fourth card, Support. The next two lines try 7, one
    // past the last of the seven cards, and -1.
    EXPECT_TRUE(home.open(3));
    EXPECT_FALSE(home.open(7));
    EXPECT_FALSE(home.open(-1));
    // One signal for three calls: the two refused positions return false and ask for nothing.
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "PlatformOwnerSupportScreen");
    // Both names belong to cards of the home page, but only some of the cards count as its own
    // pages. Configuration is not one of them.
    EXPECT_TRUE(PlatformOwnerScreen::isOwnPage("PlatformSecuritySettingsScreen"));
    EXPECT_FALSE(PlatformOwnerScreen::isOwnPage("PlatformConfigurationScreen"));
}

// The change comes at exactly 900: one pixel less still gives a single column. The card ratio is
// checked on each side of it, at 899 and at 1280.
TEST(PlatformHome, ThreeColumnsFromNineHundredPixels) {
    EXPECT_EQ(PlatformOwnerScreen::columnsFor(899), 1);
    EXPECT_EQ(PlatformOwnerScreen::columnsFor(900), 3);
    EXPECT_DOUBLE_EQ(PlatformOwnerScreen::cardRatioFor(899), 2.5);
    EXPECT_DOUBLE_EQ(PlatformOwnerScreen::cardRatioFor(1280), 1.8);
}

// ---- Who may read ----

struct AccessCase {
    const char* name;
    bool signedIn;
    const char* role;  // "" leaves the account without a platformOwners document
    bool allowed;
};

class ConsoleAccessTest : public ConsoleTest, public ::testing::WithParamInterface<AccessCase> {
protected:
    // A signed-out case skips the call entirely, so its role is never used.
    void signInAsCase() {
        if (GetParam().signedIn)
            account(GetParam().role);
    }
};

TEST_P(ConsoleAccessTest, OnlyAPlatformOwnerReadsTheCompanies) {
    seedTwoCompanies();
    signInAsCase();
    // Cleared after seeding and signing in, so that the counts below come from the pages alone.
    hooks().resetCounts();
    // The three pages are opened one after the other under the same account, each with its own
    // load method.
    auto companies = opened<PlatformOwnerCompaniesScreen>(&PlatformOwnerCompaniesScreen::_loadCompanies);
    auto users = opened<PlatformOwnerUsersScreen>(&PlatformOwnerUsersScreen::_loadUsers);
    auto activity = opened<PlatformOwnerActivityScreen>(&PlatformOwnerActivityScreen::_loadActivities);
    // The pages are of different classes, and a braced list needs one element type, hence the
    // casts to their common base.
    for (const ostrel::PlatformConsoleListScreen* page :
         {static_cast<ostrel::PlatformConsoleListScreen*>(companies.get()),
          static_cast<ostrel::PlatformConsoleListScreen*>(users.get()),
          static_cast<ostrel::PlatformConsoleListScreen*>(activity.get())}) {
        EXPECT_FALSE(page->loading());
        EXPECT_EQ(page->count(), GetParam().allowed ? 2 : 0) << page->title().toStdString();
        EXPECT_EQ(page->errorText(), GetParam().allowed ? QString() : QString(kDenied));
    }
    // A refused account reads nothing beyond its own platformOwners record.
    if (!GetParam().allowed) {
        // The check of the owner's record is a get, so it does not count here. Any query would
        // mean that company data was asked for before the refusal.
        EXPECT_EQ(hooks().callCount("query"), 0);
    }
}

// The third case has a platformOwners record, but with the role of a company owner. Having the
// record is not enough; its role decides.
INSTANTIATE_TEST_SUITE_P(
    Accounts, ConsoleAccessTest,
    ::testing::Values(AccessCase{"signedOut", false, "", false},
                      AccessCase{"noOwnerRecord", true, "", false},
                      AccessCase{"companyOwnerRole", true, "owner", false},
                      AccessCase{"platformOwner", true, "platform_owner", true},
                      // The console follows the dashboard's own test, which opens it for this.
                      AccessCase{"platformOwnerWithBlanksAndCapitals", true, " Platform_Owner ",
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Companies ----

TEST_F(ConsoleTest, CompaniesSortByTheStoredNameAndShowTheirFallbacks) {
    // Sets Lagos time for this test, because the expected creation date depends on the local zone.
    // Lagos is one hour ahead of UTC.
    platformtest::LagosTime lagos;
    // 23:30 UTC on 4 March is 00:30 on 5 March in Lagos, so the card must say 05/03/2025.
    company("a", cloud::Map{{"name", "beta"}, {"ownerId", " u1 "},
                            {"createdAt", platformtest::utc(2025, 3, 4, 23, 30)}});
    company("b", cloud::Map{{"companyName", " Zed Co "}});
    // Two fallbacks in one: a name of blanks gives way to companyName, and a creation date stored
    // as text instead of a timestamp counts as not available.
    company("c", cloud::Map{{"name", "  "}, {"companyName", "Blank Co"}, {"createdAt", "2025-01-01"}});
    company("d", cloud::Map{{"name", "Alpha"}, {"ownerId", "   "}});
    company("e", cloud::Map{{"name", ""}});
    owner();
    auto screen = opened<PlatformOwnerCompaniesScreen>(&PlatformOwnerCompaniesScreen::_loadCompanies);
    // The order follows the stored name and not the title shown. That is why Zed Co comes first:
    // its name field is missing, and companyName plays no part in sorting. Companies with a
    // missing, empty or blank name go ahead of Alpha and beta.
    EXPECT_EQ(platformtest::titles(screen->cards()),
              (QStringList{"Zed Co", "Unnamed Company", "Blank Co", "Alpha", "beta"}));
    // The midnight crossing shows the creation in local time.
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 4),
              (QStringList{"Company ID: a", "Owner ID: u1", "Created: 05/03/2025"}));
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 2),
              (QStringList{"Company ID: c", "Owner ID: Not available", "Created: Not available"}));
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 3).at(1), "Owner ID: Not available");
    ASSERT_EQ(screen->companies().size(), 5u);
    // Each entry pairs the document's id with its data, in the same order as the cards.
    EXPECT_EQ(screen->companies().front().first, "b");
}

// An empty platform is a result and not an error: each page has its own text for it.
TEST_F(ConsoleTest, NoCompaniesGivesEmptyPagesWithoutError) {
    owner();
    auto companies = opened<PlatformOwnerCompaniesScreen>(&PlatformOwnerCompaniesScreen::_loadCompanies);
    auto users = opened<PlatformOwnerUsersScreen>(&PlatformOwnerUsersScreen::_loadUsers);
    EXPECT_EQ(companies->count(), 0);
    EXPECT_FALSE(companies->hasError());
    EXPECT_EQ(companies->emptyText(), "No companies found.");
    EXPECT_EQ(users->count(), 0);
    EXPECT_EQ(users->emptyText(), "No company users found.");
}

// ---- Members ----

TEST_F(ConsoleTest, MembersOfEveryCompanyByCompanyLabelWithTheirRows) {
    company("z", cloud::Map{{"name", "Zulu"}});
    // Has no name field. Unlike the companies page, the members page does not fall back to
    // companyName, so this company is labelled Unnamed Company.
    company("n", cloud::Map{{"companyName", "Has Only CompanyName"}});
    company("m", cloud::Map{{"name", "mango"}});
    member("z", "1", cloud::Map{{"userId", "u9"}, {"email", "z@example.com"}, {"role", "owner"},
                                {"status", "active"}, {"branchName", "Ikeja"}});
    member("n", "2", cloud::Map{{"name", "Invited Ife"}, {"status", "pending"}, {"role", "staff"}});
    // The user id is a number here and must come out as the text 42 instead of being lost.
    member("m", "3", cloud::Map{{"name", ""}, {"userId", 42}});
    owner();
    auto screen = opened<PlatformOwnerUsersScreen>(&PlatformOwnerUsersScreen::_loadUsers);
    ASSERT_EQ(screen->rows().size(), 3u);
    const QStringList companies{screen->rows()[0].value("companyName").toString(),
                                screen->rows()[1].value("companyName").toString(),
                                screen->rows()[2].value("companyName").toString()};
    // Sorted by the label shown and without regard to case. By plain character codes mango would
    // come last, since capitals go before small letters.
    EXPECT_EQ(companies, (QStringList{"mango", "Unnamed Company", "Zulu"}));
    EXPECT_EQ(screen->rows()[2],
              (QVariantMap{{"companyName", "Zulu"}, {"companyId", "z"}, {"userId", "u9"},
                           {"name", "Unnamed User"}, {"email", "z@example.com"}, {"role", "owner"},
                           {"status", "active"}, {"branchName", "Ikeja"}}));
    EXPECT_EQ(screen->rows()[0].value("userId").toString(), "42");
    EXPECT_EQ(platformtest::titles(screen->cards()),
              (QStringList{"Unnamed User", "Invited Ife", "Unnamed User"}));
    // Ife was invited but has no account yet, so the email is missing, and so is the branch. Each
    // gap is spelled out instead of leaving the line away.
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 1),
              (QStringList{"Email: Not available", "Company: Unnamed Company", "Role: staff",
                           "Status: pending", "Branch: Not available"}));
}

// ---- Activity ----

TEST_F(ConsoleTest, ActivityOfEveryCompanyNewestFirstWithItsReasonOnlyWhenGiven) {
    company("c1", cloud::Map{{"name", " Ikeja Mart "}});
    company("c2", cloud::Map{{"name", " "}});
    // The older of the two dated records. Its reason has blanks around it that must not appear on
    // the card.
    activity("c1", "old", cloud::Map{{"action", "customer_deleted"}, {"reason", " duplicate "},
                                     {"timestamp", "2025-03-05T10:00:00.000"}});
    // A reason that reads Not available counts as none given, so this card gets no reason line.
    // The record also carries a companyId of its own, to see which one wins.
    activity("c2", "new", cloud::Map{{"action", "sale"}, {"reason", "Not available"},
                                     {"timestamp", "2025-03-07T10:00:00.000"},
                                     {"companyId", "forged"}});
    // Has neither a time nor an action. It must still be listed, after all the dated records.
    activity("c1", "none", cloud::Map{{"entityName", "  "}});
    owner();
    auto screen = opened<PlatformOwnerActivityScreen>(&PlatformOwnerActivityScreen::_loadActivities);
    ASSERT_EQ(screen->rows().size(), 3u);
    EXPECT_EQ(screen->rows()[0].get("activityId").asString(), "new");
    EXPECT_EQ(screen->rows()[1].get("activityId").asString(), "old");
    EXPECT_EQ(screen->rows()[2].get("activityId").asString(), "none");
    // A field of the record with a reserved name replaces the value; the order of keys stays.
    EXPECT_EQ(screen->rows()[0].get("companyId").asString(), "forged");
    // The overriding value takes over the place of the original key, which stays second, instead
    // of moving to the end of the row.
    EXPECT_EQ(screen->rows()[0].keyAt(1), "companyId");
    EXPECT_EQ(platformtest::titles(screen->cards()),
              (QStringList{"sale", "customer_deleted", "Not available"}));
    // Eight lines without a reason. Records that do give one get it as the last line, as the
    // second card shows.
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 0).size(), 8);
    // The card names the company under which the record is stored; the companyId inside the record
    // has no say in it. A blank company name gets the fallback label.
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 0).at(0), "Company: Unnamed Company");
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 1).at(0), "Company: Ikeja Mart");
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 1).last(), "Reason: duplicate");
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 2).at(2), "Entity: Not available");
    EXPECT_EQ(platformtest::linesOf(screen->cards(), 2).size(), 8);
}

// ---- Failures ----

struct FailureCase {
    const char* name;
    const char* prefix;  // the read that fails
    int page;            // 0 companies, 1 users, 2 activity
    const char* error;
};

// Takes each page through a good load, a failed one and a recovery, with the failure placed at a
// different read each time.
class ConsoleFailureTest : public ConsoleTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConsoleFailureTest, AFailedReadFailsTheWholeLoadAndTryAgainRecovers) {
    seedTwoCompanies();
    owner();
    // Held through the common base, since the steps after opening are the same for all three
    // pages.
    std::unique_ptr<ostrel::PlatformConsoleListScreen> page;
    if (GetParam().page == 0)
        page = opened<PlatformOwnerCompaniesScreen>(&PlatformOwnerCompaniesScreen::_loadCompanies);
    else if (GetParam().page == 1)
        page = opened<PlatformOwnerUsersScreen>(&PlatformOwnerUsersScreen::_loadUsers);
    else
        page = opened<PlatformOwnerActivityScreen>(&PlatformOwnerActivityScreen::_loadActivities);
    // Rows have to be there first. Otherwise the later count of 0 could not show that the earlier
    // result was taken away.
    ASSERT_EQ(page->count(), 2);

    // Fails a single query under the given path. The second refresh therefore meets a working
    // store without anything being reset.
    hooks().failNext("query", cloud::Exception("unavailable", "The service is unavailable."), 1,
                     GetParam().prefix);
    page->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->runningTasks() == 0; }));
    EXPECT_FALSE(page->loading());
    // The companies page has a fixed text of its own, while the other two show the code and
    // message of the exception.
    EXPECT_EQ(page->errorText(), GetParam().error);
    EXPECT_EQ(page->count(), 0);  // nothing of the partial or earlier result

    page->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->runningTasks() == 0; }));
    EXPECT_FALSE(page->hasError());
    EXPECT_EQ(page->count(), 2);
}

// In the second case only the members of c2 fail. The member of c1 can be read, but must not be
// shown as if it were the whole list.
INSTANTIATE_TEST_SUITE_P(
    Reads, ConsoleFailureTest,
    ::testing::Values(
        FailureCase{"companiesList", "companies", 0, "Could not load companies."},
        FailureCase{"secondCompanysMembers", "companies/c2/members", 1, "[unavailable] The service is unavailable."},
        FailureCase{"firstCompanysActivity", "companies/c1/activityLogs", 2,
                    "[unavailable] The service is unavailable."}),
    [](const auto& info) { return std::string(info.param.name); });

// Not being able to check the role is different from not having it. The user must see that the
// service failed, not that access was denied.
TEST_F(ConsoleTest, AFailedOwnerCheckIsALoadFailure) {
    seedTwoCompanies();
    owner();
    hooks().failNext("get", cloud::Exception("unavailable", "The service is unavailable."), 1,
                     "platformOwners");
    auto users = opened<PlatformOwnerUsersScreen>(&PlatformOwnerUsersScreen::_loadUsers);
    EXPECT_EQ(users->errorText(), "[unavailable] The service is unavailable.");
    EXPECT_EQ(users->count(), 0);
}

// ---- Overlapping loads and closed pages ----

TEST_F(ConsoleTest, TheLoadStartedLastDecides) {
    seedTwoCompanies();
    owner();
    auto screen = std::make_unique<PlatformOwnerCompaniesScreen>(shared, false);
    // Holds the list query of the first load only. The second refresh runs straight through, and
    // so the later load finishes first.
    auto slow = hooks().deferNext("query", "companies");
    screen->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return slow.reached(); }));
    company("c3", cloud::Map{{"name", "Gamma"}});
    screen->refresh();
    // The first load is still held at this point, yet the page no longer counts as loading: the
    // flag follows the load started last.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    EXPECT_EQ(screen->count(), 3);
    // The overtaken load reads after this removal: were it to decide, two would show.
    testsupport::await(db.doc("companies/c3").remove());
    slow.release();
    // Waits for the overtaken load to end as well. Checking the count earlier would prove nothing
    // about what that load does with its result.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->runningTasks() == 0; }));
    EXPECT_EQ(screen->count(), 3);
}

TEST_F(ConsoleTest, AResultArrivingAfterThePageClosedIsDropped) {
    seedTwoCompanies();
    owner();
    // Stops the load between the list of companies and their records, at the first company's
    // query, so that another company is still to be read.
    auto slow = hooks().deferNext("query", "companies/c1");
    // A guarded pointer, which turns null when the page is deleted. The test deletes the page by
    // hand to stand for closing it.
    QPointer<PlatformOwnerActivityScreen> screen = new PlatformOwnerActivityScreen(shared, false);
    screen->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return slow.reached(); }));
    delete screen.data();
    // The held query has been counted already. Starting again from zero leaves only those that are
    // sent after the page was closed.
    hooks().resetCounts();
    slow.release();
    // There is no page left to ask for its running tasks, so the loop simply runs for a moment to
    // let the released load go on or stop.
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(screen.isNull());
    // The remaining companies are not read for a closed page.
    EXPECT_EQ(hooks().callCount("query"), 0);
}

}  // namespace
