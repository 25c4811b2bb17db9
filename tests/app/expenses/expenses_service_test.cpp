// DatabaseService::saveExpense: one expense merged into its own document, nothing else.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "expenses_fixture.h"

using expensestest::expense;
using expensestest::kExpenses;

namespace {

// The company id is stored with blanks around it. The tests still look for their documents below
// kExpenses, so they also show that the service trims the id before it builds the path.
class SaveExpense : public testsupport::ServiceFixture {
protected:
    void SetUp() override {
        signIn();
        setProfile({{"companyId", " c1 "}, {"role", "staff"}, {"branchId", "b1"}});
    }
};

TEST_F(SaveExpense, WritesOnlyItsOwnDocumentAndMergesIntoIt) {
    // The receipt is a field that BusinessExpense does not know. It survives only because the save
    // merges its fields into the document instead of replacing it.
    put(kExpenses + "/e1", {{"id", "e1"}, {"receipt", "kept"}});
    put(kExpenses + "/e2", expense("e2", 2).toMap());
    testsupport::await(service.saveExpense(expense("e1", 12.5)));
    const cloud::Map e1 = read(kExpenses + "/e1");
    EXPECT_EQ(ostrel::BusinessExpense::fromMap(e1), expense("e1", 12.5));
    EXPECT_EQ(e1.get("receipt"), cloud::Value("kept"));
    EXPECT_EQ(read(kExpenses + "/e2"), expense("e2", 2).toMap());
    EXPECT_EQ(count(kExpenses), 2u);
}

TEST_F(SaveExpense, RefusesWhatCannotBeStoredSafely) {
    // NaN and both infinities are refused before the write, since one such amount would spoil
    // every total it is added to.
    for (double amount : {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()})
        EXPECT_FAILS_WITH(service.saveExpense(expense("e1", amount)),
                          "Expense amount must be a finite number.");
    // The slash would split the id into several path segments and lead out of the collection.
    EXPECT_FAILS_WITH(service.saveExpense(expense("../e1", 1)),
                      "Invalid expense ID: the id \"../e1\" contains \"/\".");
    EXPECT_EQ(count(kExpenses), 0u);
}

TEST_F(SaveExpense, NeedsACompany) {
    // Replaces the profile from SetUp() by one without a company, so there is no collection to
    // write to.
    setProfile({{"role", "owner"}});
    EXPECT_FAILS_WITH(service.saveExpense(expense("e1", 1)), "Company information is missing.");
    EXPECT_EQ(count(kExpenses), 0u);
}

}  // namespace
