#pragma once

#include <cstdint>
#include <string>

#include <cloud/value.h>

#include "models/date_time.h"

namespace ostrel {

// An item for sale with its prices and stock level (companies/{companyId}/products).
class Product {
public:
    // Every member has an initializer, so designated initializers may leave any out.
    struct Fields {
        std::string id{};
        std::string name{};
        std::string description{};
        double buyingPrice = 0.0;
        double sellingPrice = 0.0;
        int64_t stockQuantity = 0;
        int64_t lowStockLimit = 0;
        DateTime createdAt{};
        std::string branchId{};  // "" for none

        bool operator==(const Fields&) const = default;
    };

    Product() = default;
    explicit Product(Fields fields) : m_fields(std::move(fields)) {}

    // Throws TypeError or FormatError for a malformed document.
    static Product fromMap(const cloud::Map& map);
    cloud::Map toMap() const;

    const std::string& id() const { return m_fields.id; }
    const std::string& name() const { return m_fields.name; }
    const std::string& description() const { return m_fields.description; }
    double buyingPrice() const { return m_fields.buyingPrice; }
    double sellingPrice() const { return m_fields.sellingPrice; }
    int64_t stockQuantity() const { return m_fields.stockQuantity; }
    int64_t lowStockLimit() const { return m_fields.lowStockLimit; }
    const DateTime& createdAt() const { return m_fields.createdAt; }
    const std::string& branchId() const { return m_fields.branchId; }

    const Fields& fields() const { return m_fields; }
    bool operator==(const Product&) const = default;

private:
    Fields m_fields;
};

}  // namespace ostrel
