#pragma once
// An expenses screen over a fresh embedded backend installed as the default app, with the
// transient messages it shows recorded in order.

#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <cloud/app.h>
#include <cloud/exception.h>

#include "expenses/expenses_screen.h"
#include "message_recorder.h"
#include "models/business_expense.h"
#include "service_fixture.h"
#include "support/await.h"
#include "ui/transient_messages.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(" | ").toStdString() << ']';
}

namespace expensestest {

inline constexpr const char* kCompany = "c1";
inline const std::string kExpenses = std::string("companies/") + kCompany + "/expenses";

inline ostrel::BusinessExpense expense(const std::string& id, double amount,
                                       const std::string& branchId = "b1",
                                       const std::string& title = {}) {
    return ostrel::BusinessExpense(ostrel::BusinessExpense::Fields{
        .id = id,
        .title = title.empty() ? "Expense " + id : title,
        .category = "Fuel",
        .amount = amount,
        .notes = "Notes " + id,
        .date = ostrel::DateTime::parse("2026-03-05T10:00:00.000"),
        .branchId = branchId,
    });
}

inline cloud::Exception unavailable() {
    return cloud::Exception("unavailable", "The service is unavailable.");
}

class ExpensesFixture : public testsupport::ServiceFixture {
protected:
    ExpensesFixture() { cloud::App::initializeDefault(cloud::AppOptions{}, backend->services()); }
    ~ExpensesFixture() override {
        testsupport::drainEvents();
        cloud::App::resetDefault();
    }

    // Signs in and writes the profile of a member of kCompany.
    std::string member(const std::string& role, const std::string& branchId = {},
                       const std::string& branchName = {}) {
        uid = signIn("member@example.com");
        cloud::Map profile{{"companyId", std::string(kCompany)}, {"role", role}};
        if (!branchId.empty())
            profile.set("branchId", branchId);
        if (!branchName.empty())
            profile.set("branchName", branchName);
        setProfile(std::move(profile));
        return uid;
    }
    // The company document and two branches, the second without a name.
    void seedBranches() {
        put(std::string("companies/") + kCompany, {{"companyName", "  Mama Nkechi  "}});
        put(std::string("companies/") + kCompany + "/branches/b1", {{"name", "Ikeja"}});
        put(std::string("companies/") + kCompany + "/branches/b2", {{"address", "Yaba"}});
    }

    std::string path(const std::string& id) const { return kExpenses + "/" + id; }
    void seed(const ostrel::BusinessExpense& e) { put(path(e.id()), e.toMap()); }
    ostrel::BusinessExpense stored(const std::string& id) {
        return ostrel::BusinessExpense::fromMap(read(path(id)));
    }
    std::vector<std::string> storedIds() {
        std::vector<std::string> ids;
        const auto snapshot = testsupport::await(db.collection(kExpenses).get());
        for (const auto& doc : snapshot.docs())
            ids.push_back(doc.id());
        return ids;
    }

    // A screen created as the dashboard creates it; returns once its load has finished.
    std::unique_ptr<ostrel::ExpensesScreen> open() {
        auto screen = std::make_unique<ostrel::ExpensesScreen>();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }))
            << "the expenses load did not finish";
        settle(*screen);
        return screen;
    }
    // Waits until the steps started by the screen have finished.
    static void settle(const ostrel::ExpensesScreen& screen) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen.runningActions() == 0; }))
            << "an expenses action did not finish";
    }
    static std::vector<std::string> ids(const ostrel::ExpensesScreen& screen) {
        std::vector<std::string> out;
        for (const auto& e : screen.expenses())
            out.push_back(e.id());
        return out;
    }
    // The messages shown so far (queued ones are let through first).
    QStringList messages() {
        testsupport::drainEvents();
        return shown;
    }

    std::string uid;
    QStringList shown;
    testsupport::MessageRecorder recorder{shown};  // after `shown`
};

}  // namespace expensestest
