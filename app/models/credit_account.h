#pragma once

#include <string>

#include <cloud/value.h>

#include "models/date_time.h"

namespace ostrel {

// What one customer owes on credit (companies/{companyId}/creditAccounts/{customerId}).
// Reads leniently: every field has a default; dates are stored as store timestamps.
class CreditAccount {
public:
    // Every member has an initializer, so designated initializers may leave any out.
    struct Fields {
        std::string id{};  // the customer's id
        std::string customerId{};
        std::string customerName{};
        std::string customerPhone{};
        std::string branchId{};
        double totalCredit = 0.0;
        double totalPaid = 0.0;
        DateTime createdAt{};
        DateTime updatedAt{};

        bool operator==(const Fields&) const = default;
    };

    CreditAccount() = default;
    explicit CreditAccount(Fields fields) : m_fields(std::move(fields)) {}

    // Throws TypeError only for an amount that is present, not none and not a number.
    static CreditAccount fromMap(const cloud::Map& map);
    cloud::Map toMap() const;

    const std::string& id() const { return m_fields.id; }
    const std::string& customerId() const { return m_fields.customerId; }
    const std::string& customerName() const { return m_fields.customerName; }
    const std::string& customerPhone() const { return m_fields.customerPhone; }
    const std::string& branchId() const { return m_fields.branchId; }
    double totalCredit() const { return m_fields.totalCredit; }
    double totalPaid() const { return m_fields.totalPaid; }
    const DateTime& createdAt() const { return m_fields.createdAt; }
    const DateTime& updatedAt() const { return m_fields.updatedAt; }

    // totalCredit - totalPaid, and 0 when that is negative (NaN stays NaN).
    double outstandingBalance() const;
    // The outstanding balance is 0 or less; false when it is not a number.
    bool isPaid() const;

    const Fields& fields() const { return m_fields; }
    bool operator==(const CreditAccount&) const = default;

private:
    Fields m_fields;
};

}  // namespace ostrel
