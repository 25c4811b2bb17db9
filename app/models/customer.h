#pragma once

#include <optional>
#include <string>

#include <cloud/value.h>

#include "models/date_time.h"

namespace ostrel {

// A buyer (companies/{companyId}/customers). Soft-deletable: a customer that is not deleted
// has isDeleted false, no deletedAt and empty deletion texts.
class Customer {
public:
    // Every member has an initializer, so designated initializers may leave any out.
    struct Fields {
        std::string id{};
        std::string name{};
        std::string phone{};
        std::string email{};
        std::string address{};
        DateTime createdAt{};
        std::string branchId{};  // "" for none
        bool isDeleted = false;
        std::optional<DateTime> deletedAt{};
        std::string deletedByUserId{};
        std::string deletedByName{};
        std::string deletedByEmail{};
        std::string deletedByRole{};
        std::string deletedByBranchId{};
        std::string deletedByBranchName{};
        std::string deletionReason{};

        bool operator==(const Fields&) const = default;
    };

    Customer() = default;
    explicit Customer(Fields fields) : m_fields(std::move(fields)) {}

    // Throws TypeError or FormatError for a malformed document; the deletion fields never fail.
    static Customer fromMap(const cloud::Map& map);
    cloud::Map toMap() const;

    const std::string& id() const { return m_fields.id; }
    const std::string& name() const { return m_fields.name; }
    const std::string& phone() const { return m_fields.phone; }
    const std::string& email() const { return m_fields.email; }
    const std::string& address() const { return m_fields.address; }
    const DateTime& createdAt() const { return m_fields.createdAt; }
    const std::string& branchId() const { return m_fields.branchId; }
    bool isDeleted() const { return m_fields.isDeleted; }
    const std::optional<DateTime>& deletedAt() const { return m_fields.deletedAt; }
    const std::string& deletedByUserId() const { return m_fields.deletedByUserId; }
    const std::string& deletedByName() const { return m_fields.deletedByName; }
    const std::string& deletedByEmail() const { return m_fields.deletedByEmail; }
    const std::string& deletedByRole() const { return m_fields.deletedByRole; }
    const std::string& deletedByBranchId() const { return m_fields.deletedByBranchId; }
    const std::string& deletedByBranchName() const { return m_fields.deletedByBranchName; }
    const std::string& deletionReason() const { return m_fields.deletionReason; }

    const Fields& fields() const { return m_fields; }
    bool operator==(const Customer&) const = default;

private:
    Fields m_fields;
};

}  // namespace ostrel
