#pragma once

#include <cstdint>
#include <string>

#include <cloud/value.h>

#include "models/date_time.h"

namespace ostrel {

// One sale of one product to one customer. Its id is also the id of its invoice and, for a
// credit sale, of its credit entry.
class BusinessTransaction {
public:
    // Every member has an initializer, so designated initializers may leave any out.
    struct Fields {
        std::string id{};
        std::string customerId{};
        std::string customerName{};
        std::string productId{};
        std::string productName{};
        int64_t quantity = 0;
        double unitPrice = 0.0;
        double totalAmount = 0.0;
        DateTime date{};
        std::string branchId{};  // "" for none

        bool operator==(const Fields&) const = default;
    };

    BusinessTransaction() = default;
    explicit BusinessTransaction(Fields fields) : m_fields(std::move(fields)) {}

    // Throws TypeError or FormatError for a malformed document.
    static BusinessTransaction fromMap(const cloud::Map& map);
    cloud::Map toMap() const;

    const std::string& id() const { return m_fields.id; }
    const std::string& customerId() const { return m_fields.customerId; }
    const std::string& customerName() const { return m_fields.customerName; }
    const std::string& productId() const { return m_fields.productId; }
    const std::string& productName() const { return m_fields.productName; }
    int64_t quantity() const { return m_fields.quantity; }
    double unitPrice() const { return m_fields.unitPrice; }
    double totalAmount() const { return m_fields.totalAmount; }
    const DateTime& date() const { return m_fields.date; }
    const std::string& branchId() const { return m_fields.branchId; }

    const Fields& fields() const { return m_fields; }
    bool operator==(const BusinessTransaction&) const = default;

private:
    Fields m_fields;
};

}  // namespace ostrel
