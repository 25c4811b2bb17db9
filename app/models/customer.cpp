/*
 * Turns a customer document into a Customer and back, reading the contact fields and createdAt
 * strictly, so that an absent one throws, while absent branch and deletion fields become empty,
 * false or unset.
 */
#include "models/customer.h"

#include "models/field_rules.h"

namespace ostrel {

Customer Customer::fromMap(const cloud::Map& map) {
    const fields::Reader in(map, "Customer");
    Fields f;
    f.id = in.text("id");
    f.name = in.text("name");
    f.phone = in.text("phone");
    f.email = in.text("email");
    f.address = in.text("address");
    // Has to be text in ISO form: a store timestamp fails here with TypeError, and unreadable text
    // with FormatError.
    f.createdAt = in.isoDate("createdAt");
    f.branchId = in.anyText("branchId");
    f.isDeleted = in.isTrue("isDeleted");
    // Only text counts here: a store timestamp is not how this field is written.
    f.deletedAt = in.optionalDate("deletedAt", /*acceptTimestamp=*/false);
    f.deletedByUserId = in.anyText("deletedByUserId");
    f.deletedByName = in.anyText("deletedByName");
    f.deletedByEmail = in.anyText("deletedByEmail");
    f.deletedByRole = in.anyText("deletedByRole");
    f.deletedByBranchId = in.anyText("deletedByBranchId");
    f.deletedByBranchName = in.anyText("deletedByBranchName");
    f.deletionReason = in.anyText("deletionReason");
    return Customer(std::move(f));
}

// A local date is written without a zone, so it is read back with the time zone of the process
// that reads it; a UTC date keeps its Z and its kind.
cloud::Map Customer::toMap() const {
    const Fields& f = m_fields;
    return cloud::Map{
        {"id", f.id},
        {"name", f.name},
        {"phone", f.phone},
        {"email", f.email},
        {"address", f.address},
        {"createdAt", f.createdAt.toIsoString()},
        {"branchId", f.branchId},
        {"isDeleted", f.isDeleted},
        {"deletedAt", f.deletedAt ? cloud::Value(f.deletedAt->toIsoString()) : cloud::Value()},
        {"deletedByUserId", f.deletedByUserId},
        {"deletedByName", f.deletedByName},
        {"deletedByEmail", f.deletedByEmail},
        {"deletedByRole", f.deletedByRole},
        {"deletedByBranchId", f.deletedByBranchId},
        {"deletedByBranchName", f.deletedByBranchName},
        {"deletionReason", f.deletionReason},
    };
}

}  // namespace ostrel
