#pragma once

#include <string>
#include <vector>

#include <cloud/value.h>

#include "models/date_time.h"
#include "models/invoice_item.h"

namespace ostrel {

// The invoice of one sale (users/{uid}/invoices/{saleId}).
class Invoice {
public:
    // PaymentStatus values.
    static constexpr const char* kUnpaid = "Unpaid";
    static constexpr const char* kCredit = "Credit";

    // Every member has an initializer, so designated initializers may leave any out.
    struct Fields {
        std::string id{};  // the sale's id
        std::string invoiceNumber{};
        std::string customerName{};
        std::string customerPhone{};
        DateTime date{};
        std::vector<InvoiceItem> items{};
        double subtotal = 0.0;
        double discount = 0.0;
        double totalAmount = 0.0;
        std::string paymentStatus = kUnpaid;

        bool operator==(const Fields&) const = default;
    };

    Invoice() = default;
    explicit Invoice(Fields fields) : m_fields(std::move(fields)) {}

    // Fails only on the date (TypeError, FormatError), on the items (not a list, an element
    // that is not a map or a malformed line) and on present values of the wrong kind.
    static Invoice fromMap(const cloud::Map& map);
    cloud::Map toMap() const;

    const std::string& id() const { return m_fields.id; }
    const std::string& invoiceNumber() const { return m_fields.invoiceNumber; }
    const std::string& customerName() const { return m_fields.customerName; }
    const std::string& customerPhone() const { return m_fields.customerPhone; }
    const DateTime& date() const { return m_fields.date; }
    const std::vector<InvoiceItem>& items() const { return m_fields.items; }
    double subtotal() const { return m_fields.subtotal; }
    double discount() const { return m_fields.discount; }
    double totalAmount() const { return m_fields.totalAmount; }
    const std::string& paymentStatus() const { return m_fields.paymentStatus; }

    const Fields& fields() const { return m_fields; }
    bool operator==(const Invoice&) const = default;

private:
    Fields m_fields;
};

}  // namespace ostrel
