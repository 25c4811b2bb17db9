#pragma once

#include <cstdint>
#include <string>

#include <cloud/value.h>

namespace ostrel {

// One line of an invoice.
class InvoiceItem {
public:
    // Every member has an initializer, so designated initializers may leave any out.
    struct Fields {
        std::string productId{};
        std::string productName{};
        int64_t quantity = 0;
        double unitPrice = 0.0;
        double total = 0.0;

        bool operator==(const Fields&) const = default;
    };

    InvoiceItem() = default;
    explicit InvoiceItem(Fields fields) : m_fields(std::move(fields)) {}

    // Every field has a default; a present value of the wrong kind throws TypeError
    // (quantity must be stored as an integer: 2.0 fails).
    static InvoiceItem fromMap(const cloud::Map& map);
    cloud::Map toMap() const;

    const std::string& productId() const { return m_fields.productId; }
    const std::string& productName() const { return m_fields.productName; }
    int64_t quantity() const { return m_fields.quantity; }
    double unitPrice() const { return m_fields.unitPrice; }
    double total() const { return m_fields.total; }

    const Fields& fields() const { return m_fields; }
    bool operator==(const InvoiceItem&) const = default;

private:
    Fields m_fields;
};

}  // namespace ostrel
