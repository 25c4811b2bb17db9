#pragma once

// The company's activity records (companies/{companyId}/activityLogs): who did what, with the
// keys in a fixed order per action. Shared by the data service's writers and by anything else
// that has to produce the same record shape.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>

#include <cloud/firestore.h>
#include <cloud/value.h>

#include "models/business_transaction.h"
#include "models/product.h"

namespace ostrel::activity {

// ActivityAction values.
inline constexpr const char* kCustomerDeleted = "customer_deleted";
inline constexpr const char* kCustomerRestored = "customer_restored";
inline constexpr const char* kTransactionCreated = "transaction_created";
inline constexpr const char* kTransactionDeleted = "transaction_deleted";
inline constexpr const char* kProductAdded = "product_added";
inline constexpr const char* kProductRestocked = "product_restocked";
inline constexpr const char* kOfflineSaleDiscarded = "offline_sale_discarded";

// The signed-in account as the records name it.
struct Performer {
    std::string userId;
    std::string name;
    std::string email;
    std::string role;
    std::string branchId;
    std::string branchName;

    bool operator==(const Performer&) const = default;
};

// Customer and product records find the member by the profile's memberId and take the
// profile's workplace; sale records find the member by the account id and take the sale's.
enum class PerformerRule { CustomerOrProduct, Sale };

struct PerformerSource {
    cloud::Map profile;                       // users/{uid}
    std::string userId;                       // the signed-in account
    std::optional<std::string> accountEmail;  // the signed-in account's e-mail, if any
    std::string companyId;                    // "" reads no member or branch document
};

// Resolves the six performer fields; reads the member document only when the profile has no
// name, and (sale rule) the branch document of the sale's workplace, `saleBranchId` (unused by
// the other rule). Store errors propagate.
[[nodiscard]] QCoro::Task<Performer> resolvePerformer(cloud::Firestore db, PerformerSource source,
                                                      PerformerRule rule, std::string saleBranchId);

// The record builders; `id` is the record's own generated document id and `timestamp` the
// ISO text of the local time of writing. `customer` is the customer document's field map.
cloud::Map customerDeleted(const std::string& id, const std::string& customerId,
                           const cloud::Map& customer, const Performer& performer,
                           const std::string& reason, const std::string& timestamp);
cloud::Map customerRestored(const std::string& id, const std::string& customerId,
                            const cloud::Map& customer, const Performer& performer,
                            const std::string& timestamp);

// A credit sale's record carries an (empty) customerPhone after customerName.
enum class SaleForm { CashOrTransfer, Credit };
cloud::Map transactionCreated(const std::string& id, const BusinessTransaction& sale, SaleForm form,
                              const Performer& performer, const std::string& timestamp);

// A deleted sale: who, when, the customer, the amount and the invoice number.
cloud::Map transactionDeleted(const std::string& id, const BusinessTransaction& sale,
                              const std::string& invoiceNumber, const Performer& performer,
                              const std::string& timestamp);

cloud::Map productAdded(const std::string& id, const Product& product, const Performer& performer,
                        const std::string& timestamp);
// `product` as it is after the restock.
cloud::Map productRestocked(const std::string& id, const Product& product, int64_t restockQuantity,
                            const Performer& performer, const std::string& timestamp);

// A pending offline sale a person discarded: `sale` is its stored sale map as it was (it may
// not convert to a sale), `reason` why the store had refused it.
cloud::Map offlineSaleDiscarded(const std::string& id, const std::string& operationId,
                                const cloud::Map& sale, const std::string& reason,
                                const Performer& performer, const std::string& timestamp);

// A value's text form, trimmed ("" for none).
std::string trimmedText(const cloud::Value& value);
std::string trimmed(std::string_view text);

}  // namespace ostrel::activity
