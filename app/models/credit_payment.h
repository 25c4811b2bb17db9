#pragma once

#include <string>

#include <cloud/value.h>

#include "models/date_time.h"

namespace ostrel {

// One repayment in a credit account's `payments`; its id is a microsecond time text.
// Reads leniently: every field has a default; the date is stored as a store timestamp.
class CreditPayment {
public:
    // Every member has an initializer, so designated initializers may leave any out.
    struct Fields {
        std::string id{};
        std::string creditAccountId{};
        std::string customerId{};
        std::string customerName{};
        std::string branchId{};
        double amount = 0.0;
        DateTime date{};
        std::string note{};

        bool operator==(const Fields&) const = default;
    };

    CreditPayment() = default;
    explicit CreditPayment(Fields fields) : m_fields(std::move(fields)) {}

    // Throws TypeError only for an amount that is present, not none and not a number.
    static CreditPayment fromMap(const cloud::Map& map);
    cloud::Map toMap() const;

    const std::string& id() const { return m_fields.id; }
    const std::string& creditAccountId() const { return m_fields.creditAccountId; }
    const std::string& customerId() const { return m_fields.customerId; }
    const std::string& customerName() const { return m_fields.customerName; }
    const std::string& branchId() const { return m_fields.branchId; }
    double amount() const { return m_fields.amount; }
    const DateTime& date() const { return m_fields.date; }
    const std::string& note() const { return m_fields.note; }

    const Fields& fields() const { return m_fields; }
    bool operator==(const CreditPayment&) const = default;

private:
    Fields m_fields;
};

}  // namespace ostrel
