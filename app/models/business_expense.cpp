/*
 * Converts an expense between its stored map and the value class, using the same keys in both
 * directions.
 */
#include "models/business_expense.h"

#include "models/field_rules.h"

namespace ostrel {

BusinessExpense BusinessExpense::fromMap(const cloud::Map& map) {
    const fields::Reader in(map, "BusinessExpense");
    Fields f;
    f.id = in.text("id");
    f.title = in.text("title");
    f.category = in.text("category");
    f.amount = in.real("amount");
    f.notes = in.anyText("notes");
    // toMap writes this date as ISO text, so the two must change together or saved expenses could
    // no longer be read back.
    f.date = in.isoDate("date");
    f.branchId = in.anyText("branchId");
    return BusinessExpense(std::move(f));
}

cloud::Map BusinessExpense::toMap() const {
    const Fields& f = m_fields;
    return cloud::Map{
        {"id", f.id},
        {"title", f.title},
        {"category", f.category},
        {"amount", f.amount},
        {"notes", f.notes},
        {"date", f.date.toIsoString()},
        {"branchId", f.branchId},
    };
}

}  // namespace ostrel
