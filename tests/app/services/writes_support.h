/*
 * Gives record-write tests a signed-in account, readers for the activity records of company c1,
 * sample models with fixed values and a recorder for Qt log messages. SetUp signs the account in
 * before the test body, and profile() then shapes what that account may be. After the code under
 * test has written, onlyRecord() fetches the single record through records(), and
 * expectSameRecord() compares it with an expected map. DebugCapture does not depend on the
 * fixture: it swaps the process-wide Qt message handler while it lives and keeps the text in one
 * list shared by all its instances.
 */
#pragma once

// Shared pieces of the record-write tests: a signed-in account in company "c1", the company's
// activity records, and a capture of the debug console.

#include <QtGlobal>

#include <ostream>
#include <string>
#include <vector>

#include "models/business_expense.h"
#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/invoice.h"
#include "models/product.h"
#include "service_fixture.h"
#include "services/activity_records.h"

namespace testsupport {

inline constexpr const char* kCompany = "c1";
inline constexpr const char* kEmail = "owner@example.com";

class WritesFixture : public ServiceFixture {
protected:
    void SetUp() override { uid = signIn(kEmail); }

    // A profile in company c1 with the given role and branch, plus `extra` fields.
    void profile(const std::string& role, const std::string& branchId = "b1",
                 cloud::Map extra = {}) {
        // The extras are set after the three base fields, in the order in which extra yields them.
        cloud::Map p{{"companyId", kCompany}, {"role", role}, {"branchId", branchId}};
        for (const auto& [k, v] : extra)
            p.set(k, v);
        setProfile(std::move(p));
    }

    std::vector<cloud::DocumentSnapshot> records() {
        return await(db.collection(std::string("companies/") + kCompany + "/activityLogs").get())
            .docs();
    }
    // The only activity record; fails the test when there is not exactly one.
    cloud::Map onlyRecord() {
        auto docs = records();
        // EXPECT records the failure but does not leave the function, and ASSERT cannot be used
        // where a value is returned. The size check below therefore keeps docs[0] from being read
        // on an empty list.
        EXPECT_EQ(docs.size(), 1u);
        if (docs.size() != 1)
            return {};
        EXPECT_EQ(docs[0].data().get("id"), cloud::Value(docs[0].id()))
            << "id is the record's own document id";
        return docs[0].data();
    }

    std::string uid;
};

inline ostrel::Customer sampleCustomer(std::string id, std::string branchId = "b1") {
    return ostrel::Customer(
        {.id = std::move(id), .name = "Chi", .phone = "0803", .branchId = std::move(branchId)});
}
// The default stock of 10 lies above the lowStockLimit of 2; pass 2 or less to reach the limit.
inline ostrel::Product sampleProduct(std::string id, std::string branchId = "b1",
                                     int64_t stock = 10) {
    return ostrel::Product({.id = std::move(id),
                            .name = "Rice",
                            .buyingPrice = 1.5,
                            .sellingPrice = 2.0,
                            .stockQuantity = stock,
                            .lowStockLimit = 2,
                            .branchId = std::move(branchId)});
}
// The total agrees with the other fields: 3 * 2.0 = 6.0. Customer and product names match the
// samples above, but the ids k1 and p1 match only if the caller gives those ids to them.
inline ostrel::BusinessTransaction sampleSale(std::string id, std::string branchId = "b1") {
    return ostrel::BusinessTransaction({.id = std::move(id),
                                        .customerId = "k1",
                                        .customerName = "Chi",
                                        .productId = "p1",
                                        .productName = "Rice",
                                        .quantity = 3,
                                        .unitPrice = 2.0,
                                        .totalAmount = 6.0,
                                        .branchId = std::move(branchId)});
}
inline ostrel::BusinessExpense sampleExpense(std::string id) {
    return ostrel::BusinessExpense(
        {.id = std::move(id), .title = "Fuel", .category = "Transport", .amount = 40.0});
}
inline ostrel::Invoice sampleInvoice(std::string id) {
    return ostrel::Invoice(
        {.id = std::move(id), .invoiceNumber = "INV-2025-000001", .totalAmount = 6.0});
}

// Same keys in the same order and structurally equal values (an integer is not a real).
inline void expectSameRecord(const cloud::Map& actual, const cloud::Map& expected) {
    // The loop below walks only the expected keys, so an extra key in actual is caught by this
    // comparison alone.
    EXPECT_EQ(actual.keys(), expected.keys());
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(actual.get(key), value)
            << key << ": " << actual.get(key).debugString() << " != " << value.debugString();
    }
}

// Collects what is written to the debug console while it lives.
class DebugCapture {
public:
    DebugCapture() {
        // Lines outlive the capture that took them, so they are emptied before the handler goes
        // in.
        lines().clear();
        m_previous = qInstallMessageHandler(&DebugCapture::handle);
    }
    // Puts back the handler found at construction, so nested captures must end in reverse order.
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    static std::vector<std::string>& lines() {
        // Static because a Qt message handler is a plain function pointer and carries no object to
        // store into.
        static std::vector<std::string> l;
        return l;
    }
    static bool contains(const std::string& line) {
        for (const auto& l : lines())
            if (l == line)
                return true;
        return false;
    }
    static bool hasPrefix(const std::string& prefix) {
        // rfind with position 0 tests only the start of the line. An empty prefix matches as soon
        // as one line was captured.
        for (const auto& l : lines())
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

private:
    // Takes messages of every type and passes none on to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        lines().push_back(message.toStdString());
    }
    QtMessageHandler m_previous = nullptr;
};

}  // namespace testsupport

namespace ostrel::activity {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in Performer's
// namespace.
inline void PrintTo(const Performer& p, std::ostream* os) {
    *os << "{" << p.userId << ", " << p.name << ", " << p.email << ", " << p.role << ", "
        << p.branchId << ", " << p.branchName << "}";
}
}  // namespace ostrel::activity
