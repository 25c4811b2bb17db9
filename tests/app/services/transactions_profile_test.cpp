// Which account and profile problems each store transaction reports, and in which order.
#include <functional>
#include <optional>
#include <sstream>

#include "transactions_fixture.h"

#include "models/credit_payment.h"

namespace {

using cloud::Map;
using testsupport::await;

// PaymentOfZero takes the same path as Payment with an amount of 0.0, so its rows show that a
// profile problem is reported ahead of the amount. The enumerator order is also the index into the
// name table in operator<<.
enum class Op { Draw, CreditSale, OfflineSale, Payment, PaymentOfZero };
enum class Account { SignedOut, NoProfile, ProfileWithoutFields, NoCompanyId, BlankCompanyId };

constexpr const char* kNotLoggedIn = "No user is currently logged in.";
constexpr const char* kWasNotFound = "User profile was not found.";
// The cases expect this wording from the offline sale alone; the credit sale and the payments
// expect the one above for an absent profile, so the two texts cannot be merged.
constexpr const char* kCouldNotBeFound = "User profile could not be found.";
constexpr const char* kCompanyMissing = "Company information is missing.";

struct Case {
    Op op;
    Account account;
    const char* error;  // nullptr: succeeds
};

// The text doubles as the test name, so it may hold only letters, digits and underscores and must
// be unique. Draw with NoProfile gives "Draw_NoProfile"; the error is not part of it, so a second
// row with the same operation and account would clash.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    // Both tables are indexed by enumerator value and must keep the order of their enums; an
    // enumerator added without an entry would read past the end.
    static const char* ops[] = {"Draw", "CreditSale", "OfflineSale", "Payment", "PaymentOfZero"};
    static const char* accounts[] = {"SignedOut", "NoProfile", "ProfileWithoutFields",
                                     "NoCompanyId", "BlankCompanyId"};
    return os << ops[static_cast<int>(c.op)] << "_" << accounts[static_cast<int>(c.account)];
}

class ProfilePathTest : public testsupport::TransactionsFixture,
                        public ::testing::WithParamInterface<Case> {
protected:
    void arrange(Account account) {
        // Signing in comes first even for SignedOut, which then signs out again, so uid is filled
        // in for every case.
        uid = signIn();
        switch (account) {
            case Account::SignedOut:
                signOut();
                break;
            case Account::NoProfile:
                break;
            case Account::ProfileWithoutFields:
                // The document exists but is empty. The credit sale and the payment take that for
                // a profile without a company, the offline sale for no profile.
                setProfile({});
                break;
            case Account::NoCompanyId:
                setProfile({{"role", "owner"}});
                break;
            case Account::BlankCompanyId:
                // Three spaces are a non-empty text as stored and become empty once trimmed, so
                // this must give the same error as an absent company id.
                setProfile({{"companyId", "   "}, {"role", "owner"}});
                break;
        }
    }
    // Each call is made outside the co_await (g++ 12 mishandles temporaries inside it).
    QCoro::Task<void> run(Op op) {
        if (op == Op::Draw) {
            auto task = service.generateInvoiceNumber();
            co_await std::move(task);
        } else if (op == Op::CreditSale) {
            auto task = service.saveCreditSale(kPhone, std::nullopt, sale("s1", 1));
            co_await std::move(task);
        } else if (op == Op::OfflineSale) {
            auto task = service.saveOfflineSale(kPhone, sale("s1", 1));
            co_await std::move(task);
        } else {
            // Both payment operations end up here and differ only in the amount.
            ostrel::CreditPayment p(ostrel::CreditPayment::Fields{
                .id = "1", .creditAccountId = "cust1", .amount = op == Op::Payment ? 10.0 : 0.0});
            auto task = service.recordCreditPayment(std::move(p));
            co_await std::move(task);
        }
    }
};

TEST_P(ProfilePathTest, ReportsTheFirstMissingPiece) {
    const Case& c = GetParam();
    arrange(c.account);
    // Calls made while arranging must not count towards the zero expected below.
    hooks().resetCounts();
    if (c.error) {
        EXPECT_SERVICE_ERROR(run(c.op), c.error);
        EXPECT_EQ(hooks().callCount("transaction.begin"), 0) << "refused before the transaction";
    } else {
        // run drops the values the service returns, so this passes as long as nothing is thrown.
        await(run(c.op));
    }
}

// The draw needs only a signed-in account; the credit sale and the repayment read the profile
// once, leniently; the replayed sale reads it strictly. A repayment's amount is checked after
// the profile.
const Case kCases[] = {
    {Op::Draw, Account::SignedOut, kNotLoggedIn},
    {Op::Draw, Account::NoProfile, nullptr},
    {Op::Draw, Account::NoCompanyId, nullptr},
    {Op::CreditSale, Account::SignedOut, kNotLoggedIn},
    {Op::CreditSale, Account::NoProfile, kWasNotFound},
    {Op::CreditSale, Account::ProfileWithoutFields, kCompanyMissing},
    {Op::CreditSale, Account::NoCompanyId, kCompanyMissing},
    {Op::CreditSale, Account::BlankCompanyId, kCompanyMissing},
    {Op::OfflineSale, Account::SignedOut, kNotLoggedIn},
    {Op::OfflineSale, Account::NoProfile, kCouldNotBeFound},
    {Op::OfflineSale, Account::ProfileWithoutFields, kCouldNotBeFound},
    {Op::OfflineSale, Account::NoCompanyId, kCompanyMissing},
    {Op::OfflineSale, Account::BlankCompanyId, kCompanyMissing},
    {Op::Payment, Account::SignedOut, kNotLoggedIn},
    {Op::Payment, Account::NoProfile, kWasNotFound},
    {Op::Payment, Account::ProfileWithoutFields, kCompanyMissing},
    {Op::Payment, Account::NoCompanyId, kCompanyMissing},
    {Op::Payment, Account::BlankCompanyId, kCompanyMissing},
    {Op::PaymentOfZero, Account::SignedOut, kNotLoggedIn},
    {Op::PaymentOfZero, Account::NoProfile, kWasNotFound},
    {Op::PaymentOfZero, Account::BlankCompanyId, kCompanyMissing},
};

INSTANTIATE_TEST_SUITE_P(EachOperation, ProfilePathTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::ostringstream os;
                             os << info.param;
                             return os.str();
                         });

// The company id is used as read, trimmed, to address the company's documents.
class CompanyIdTest : public testsupport::TransactionsFixture {};

TEST_F(CompanyIdTest, TheTrimmedCompanyIdAddressesTheCompany) {
    uid = signIn();
    // The spaces must be gone before the path is built: the sale is looked up below under the
    // company's own path, and the stock there goes from 5 to 4.
    setProfile({{"companyId", "  c1 "}});
    putProduct("p1", 5);
    EXPECT_EQ(await(service.saveCreditSale(kPhone, std::nullopt, sale("s1", 1))),
              "INV-2025-000001");
    EXPECT_EQ(stockOf(), 4);
    EXPECT_TRUE(exists(companyPath("transactions/s1")));
}

TEST_F(CompanyIdTest, ACompanyIdThatIsNotOneSegmentIsRefused) {
    uid = signIn();
    // The slash would turn one path segment into two. The strict and the lenient profile reader
    // must both refuse it, and since no product is stored, the error has to come before the
    // product lookup.
    setProfile({{"companyId", "c1/products"}});
    EXPECT_SERVICE_ERROR(service.saveOfflineSale(kPhone, sale("s1", 1)),
                         "Invalid company ID: the id \"c1/products\" contains \"/\".");
    ostrel::CreditPayment p(
        ostrel::CreditPayment::Fields{.id = "1", .creditAccountId = "cust1", .amount = 1.0});
    EXPECT_SERVICE_ERROR(service.recordCreditPayment(p),
                         "Invalid company ID: the id \"c1/products\" contains \"/\".");
}

}  // namespace
