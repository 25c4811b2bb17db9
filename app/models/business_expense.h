#pragma once

#include <string>

#include <cloud/value.h>

#include "models/date_time.h"

namespace ostrel {

// Money spent (companies/{companyId}/expenses).
class BusinessExpense {
public:
    // Every member has an initializer, so designated initializers may leave any out.
    struct Fields {
        std::string id{};
        std::string title{};
        std::string category{};
        double amount = 0.0;
        std::string notes{};
        DateTime date{};
        std::string branchId{};  // "" for none

        bool operator==(const Fields&) const = default;
    };

    BusinessExpense() = default;
    explicit BusinessExpense(Fields fields) : m_fields(std::move(fields)) {}

    // Throws TypeError or FormatError for a malformed document.
    static BusinessExpense fromMap(const cloud::Map& map);
    cloud::Map toMap() const;

    const std::string& id() const { return m_fields.id; }
    const std::string& title() const { return m_fields.title; }
    const std::string& category() const { return m_fields.category; }
    double amount() const { return m_fields.amount; }
    const std::string& notes() const { return m_fields.notes; }
    const DateTime& date() const { return m_fields.date; }
    const std::string& branchId() const { return m_fields.branchId; }

    const Fields& fields() const { return m_fields; }
    bool operator==(const BusinessExpense&) const = default;

private:
    Fields m_fields;
};

}  // namespace ostrel
