#pragma once

// The invoice counter that sales draw their numbers from. It is read and advanced inside the
// transaction that writes the number, so two draws never share a value.

#include <cstdint>
#include <string>

#include <qcoro/qcorotask.h>

#include <cloud/firestore.h>

namespace ostrel::detail {

// One counter for all accounts of a company, so that the owner and the staff never print the
// same number; an account without a company keeps its own.
struct InvoiceCounter {
    cloud::DocumentReference user;
    std::string companyId;  // empty: the account's own counter
    cloud::DocumentReference ref;
};

InvoiceCounter invoiceCounter(const cloud::Firestore& db, cloud::DocumentReference user,
                              std::string companyId);

// The next value of `counter`, whose document `t` has already read as `snap`. A company
// counter not yet stored starts above the accounts' own counters (this account's, the
// owner's and the members'), which only the company's first draw reads.
[[nodiscard]] QCoro::Task<int64_t> nextInvoiceValue(cloud::Transaction& t,
                                                    const InvoiceCounter& counter,
                                                    cloud::DocumentSnapshot snap);

// What the counter holds after drawing `value`.
cloud::Map counterWrite(int64_t value);
// "INV-<year>-<value, six digits at least>", the year the device's local one now.
std::string invoiceNumberNow(int64_t value);

}  // namespace ostrel::detail
