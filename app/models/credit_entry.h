#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <cloud/value.h>

#include "models/date_time.h"

namespace ostrel {

// One credit sale in a credit account's `entries`; its id is the sale's id.
// Reads leniently: every field has a default; dates are stored as store timestamps.
class CreditEntry {
public:
    // Every member has an initializer, so designated initializers may leave any out.
    struct Fields {
        std::string id{};
        std::string transactionId{};
        std::string invoiceNumber{};
        std::string customerId{};
        std::string customerName{};
        std::string branchId{};
        std::string productId{};
        std::string productName{};
        int64_t quantity = 0;
        double unitPrice = 0.0;
        double totalAmount = 0.0;
        DateTime date{};
        std::optional<DateTime> dueDate{};

        bool operator==(const Fields&) const = default;
    };

    CreditEntry() = default;
    explicit CreditEntry(Fields fields) : m_fields(std::move(fields)) {}

    // Throws TypeError only for a number field that is present, not none and not a number, or a
    // quantity that cannot be an integer (NaN, an infinity, outside the 64-bit range).
    static CreditEntry fromMap(const cloud::Map& map);
    cloud::Map toMap() const;

    const std::string& id() const { return m_fields.id; }
    const std::string& transactionId() const { return m_fields.transactionId; }
    const std::string& invoiceNumber() const { return m_fields.invoiceNumber; }
    const std::string& customerId() const { return m_fields.customerId; }
    const std::string& customerName() const { return m_fields.customerName; }
    const std::string& branchId() const { return m_fields.branchId; }
    const std::string& productId() const { return m_fields.productId; }
    const std::string& productName() const { return m_fields.productName; }
    int64_t quantity() const { return m_fields.quantity; }
    double unitPrice() const { return m_fields.unitPrice; }
    double totalAmount() const { return m_fields.totalAmount; }
    const DateTime& date() const { return m_fields.date; }
    const std::optional<DateTime>& dueDate() const { return m_fields.dueDate; }

    const Fields& fields() const { return m_fields; }
    bool operator==(const CreditEntry&) const = default;

private:
    Fields m_fields;
};

}  // namespace ostrel
