/*
 * Builds the activity records for customers, products and sales, and works out whom to name as the
 * performer. resolvePerformer() does the reading from the store; its result is then handed to the
 * builder functions, which neither read nor write and only return a map. A builder sets what
 * identifies the event and its subject, adds the performer's keys and ends with the timestamp. Ids
 * and timestamps come from the caller, so equal input gives an equal record.
 */
#include "services/activity_records.h"
#include "models/account_documents.h"

#include <QString>

#include <optional>

#include <cloud/path.h>

#include "models/field_rules.h"
#include "services/database/database_service.h"

namespace ostrel::activity {

// Going through QString removes Unicode blanks as well as ASCII ones. Bytes that are not valid
// UTF-8 come back as replacement characters.
std::string trimmed(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .trimmed()
        .toStdString();
}

std::string trimmedText(const cloud::Value& value) {
    return trimmed(fields::textForm(value));
}

namespace {

// A key that cannot be one path segment names no document, so there is nothing to read.
bool readable(const std::string& segment) {
    return !segment.empty() && !cloud::segmentProblem(segment);
}

// All six keys are set even when a value is empty, so readers find the same performer keys in
// every record built here.
void appendPerformer(cloud::Map& record, const Performer& p) {
    record.set("performedByUserId", p.userId);
    record.set("performedByName", p.name);
    record.set("performedByEmail", p.email);
    record.set("performedByRole", p.role);
    record.set("performedByBranchId", p.branchId);
    record.set("performedByBranchName", p.branchName);
}

cloud::Map customerHead(const std::string& id, const char* action, const std::string& customerId,
                        const cloud::Map& customer) {
    cloud::Map record;
    record.set("id", id);
    record.set("action", action);
    record.set("entityType", "customer");
    record.set("entityId", customerId);
    record.set("entityName", fields::textForm(customer.get("name")));
    record.set("customerPhone", fields::textForm(customer.get("phone")));
    return record;
}

// The product's branch goes under both branch keys, trimmed once so that the two cannot differ.
cloud::Map productHead(const std::string& id, const char* action, const Product& product) {
    const std::string branch = trimmed(product.branchId());
    cloud::Map record;
    record.set("id", id);
    record.set("action", action);
    record.set("entityType", "product");
    record.set("entityId", product.id());
    record.set("entityName", product.name());
    record.set("productBranchId", branch);
    record.set("customerBranchId", branch);
    return record;
}

}  // namespace

// The name comes from the profile's name, then its displayName, then the member document. For a
// customer or product the branch is the profile's; otherwise it is the sale's, with its name
// looked up in the branch document. A document that does not exist leads to a fallback or an empty
// value, while a failed read throws.
QCoro::Task<Performer> resolvePerformer(cloud::Firestore db, PerformerSource source,
                                        PerformerRule rule, std::string saleBranchId) {
    // The reference stays valid across the waits because source is a by-value parameter and lives
    // in the coroutine's frame.
    const cloud::Map& profile = source.profile;
    const bool companyReadable = readable(source.companyId);

    Performer p;
    p.userId = source.userId;
    p.role = DatabaseService::roleOf(profile);
    const cloud::Value& email = profile.get("email");
    // The test is for null, not for blank: a blank profile email stays empty, and the account's
    // email is used only when the profile holds none.
    if (!email.isNull())
        p.email = trimmedText(email);
    else if (source.accountEmail)
        p.email = trimmed(*source.accountEmail);

    p.name = trimmedText(profile.get("name"));
    if (p.name.empty())
        p.name = trimmedText(profile.get("displayName"));
    std::optional<cloud::DocumentReference> member;
    // The member document is read only when the profile gives no name, which saves a read in the
    // usual case.
    if (p.name.empty() && companyReadable) {
        std::string memberKey = source.userId;
        // The profile's memberId replaces the user id as the key under this rule only. One that is
        // present but blank gives an empty key, so no member is read and the user id is not tried
        // instead.
        if (rule == PerformerRule::CustomerOrProduct) {
            const cloud::Value& memberId = profile.get("memberId");
            if (!memberId.isNull())
                memberKey = trimmedText(memberId);
        }
        if (readable(memberKey))
            member = docs::companyMember(db, source.companyId, memberKey);
    }

    const std::string profileBranchId = DatabaseService::branchIdOf(profile);
    const std::string profileBranchName = trimmedText(profile.get("branchName"));
    std::optional<cloud::DocumentReference> branch;
    if (rule == PerformerRule::CustomerOrProduct) {
        p.branchId = profileBranchId;
        p.branchName = profileBranchName;
    } else {
        // A sale branch of " b2 " is recorded as "b2"; a blank one gives way to the profile's
        // branch.
        p.branchId = trimmed(saleBranchId);
        if (p.branchId.empty())
            p.branchId = profileBranchId;
        // The main branch (id = company id) has no branch document and falls back to the profile.
        if (companyReadable && readable(p.branchId))
            branch = docs::companyBranch(db, source.companyId, p.branchId);
    }

    // The member and branch reads go out together: one round trip of waiting, not two.
    std::optional<QCoro::Task<cloud::DocumentSnapshot>> memberRead, branchRead;
    if (member)
        memberRead.emplace(member->get());
    if (branch)
        branchRead.emplace(branch->get());
    // Each read is awaited in its own try, so a failed member read does not leave the branch read
    // unawaited. If both fail, the member's error is the one thrown.
    std::exception_ptr failure;
    std::optional<cloud::DocumentSnapshot> memberSnap, branchSnap;
    try {
        if (memberRead)
            memberSnap = co_await std::move(*memberRead);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        if (branchRead)
            branchSnap = co_await std::move(*branchRead);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // The name is still empty here, since a member is read only in that case, so nothing found
    // earlier is overwritten.
    if (memberSnap && memberSnap->exists())
        p.name = trimmedText(memberSnap->data().get("name"));
    if (rule == PerformerRule::CustomerOrProduct)
        co_return p;
    if (branchSnap && branchSnap->exists())
        p.branchName = trimmedText(branchSnap->data().get("name"));
    // Covers three cases at once: no branch was read, its document does not exist, or the document
    // has no name.
    if (p.branchName.empty())
        p.branchName = profileBranchName;
    co_return p;
}

// The customer's branch is taken from the customer document and kept apart from the performer's
// branch, as the two may differ.
cloud::Map customerDeleted(const std::string& id, const std::string& customerId,
                           const cloud::Map& customer, const Performer& performer,
                           const std::string& reason, const std::string& timestamp) {
    cloud::Map record = customerHead(id, kCustomerDeleted, customerId, customer);
    record.set("customerBranchId", trimmedText(customer.get("branchId")));
    appendPerformer(record, performer);
    record.set("reason", trimmed(reason));
    record.set("timestamp", timestamp);
    return record;
}

// Carries neither a reason nor customerBranchId, unlike the record of a deletion.
cloud::Map customerRestored(const std::string& id, const std::string& customerId,
                            const cloud::Map& customer, const Performer& performer,
                            const std::string& timestamp) {
    cloud::Map record = customerHead(id, kCustomerRestored, customerId, customer);
    appendPerformer(record, performer);
    record.set("timestamp", timestamp);
    return record;
}

namespace {
// The keys every sale record starts with.
cloud::Map saleHead(const std::string& id, const char* action, const BusinessTransaction& sale) {
    cloud::Map record;
    record.set("id", id);
    record.set("action", action);
    record.set("entityType", "transaction");
    record.set("entityId", sale.id());
    // The customer's name is stored twice: here as the entity's label and below under its own key.
    record.set("entityName", sale.customerName());
    record.set("customerId", sale.customerId());
    record.set("customerName", sale.customerName());
    return record;
}
}  // namespace

cloud::Map transactionCreated(const std::string& id, const BusinessTransaction& sale, SaleForm form,
                              const Performer& performer, const std::string& timestamp) {
    cloud::Map record = saleHead(id, kTransactionCreated, sale);
    // Only the credit form carries this key, so a reader of sale records cannot count on its
    // presence.
    if (form == SaleForm::Credit)
        record.set("customerPhone", "");
    record.set("productId", sale.productId());
    record.set("productName", sale.productName());
    record.set("quantity", sale.quantity());
    record.set("unitPrice", sale.unitPrice());
    record.set("totalAmount", sale.totalAmount());
    record.set("transactionBranchId", sale.branchId());
    // Both branch keys hold the sale's branch; no customer document is consulted for the second.
    record.set("customerBranchId", sale.branchId());
    appendPerformer(record, performer);
    record.set("timestamp", timestamp);
    return record;
}

// The invoice number is passed in separately from the sale. The unit price, which
// transactionCreated() records, is not part of this record.
cloud::Map transactionDeleted(const std::string& id, const BusinessTransaction& sale,
                              const std::string& invoiceNumber, const Performer& performer,
                              const std::string& timestamp) {
    cloud::Map record = saleHead(id, kTransactionDeleted, sale);
    record.set("invoiceNumber", invoiceNumber);
    record.set("productId", sale.productId());
    record.set("productName", sale.productName());
    record.set("quantity", sale.quantity());
    record.set("totalAmount", sale.totalAmount());
    record.set("transactionBranchId", sale.branchId());
    record.set("customerBranchId", sale.branchId());
    appendPerformer(record, performer);
    record.set("timestamp", timestamp);
    return record;
}

cloud::Map productAdded(const std::string& id, const Product& product, const Performer& performer,
                        const std::string& timestamp) {
    cloud::Map record = productHead(id, kProductAdded, product);
    appendPerformer(record, performer);
    record.set("timestamp", timestamp);
    return record;
}

// The product must already hold the stock after restocking, as nothing is added here: for 5 in
// stock and 20 delivered, pass a product with 25 and a restockQuantity of 20.
cloud::Map productRestocked(const std::string& id, const Product& product, int64_t restockQuantity,
                            const Performer& performer, const std::string& timestamp) {
    cloud::Map record = productHead(id, kProductRestocked, product);
    record.set("restockQuantity", restockQuantity);
    record.set("newStockQuantity", product.stockQuantity());
    appendPerformer(record, performer);
    record.set("timestamp", timestamp);
    return record;
}

// Takes the pending sale as a raw map instead of a BusinessTransaction, so a sale with fields
// missing can still be recorded.
cloud::Map offlineSaleDiscarded(const std::string& id, const std::string& operationId,
                                const cloud::Map& sale, const std::string& reason,
                                const Performer& performer, const std::string& timestamp) {
    cloud::Map record;
    record.set("id", id);
    record.set("action", kOfflineSaleDiscarded);
    record.set("entityType", "transaction");
    record.set("entityId", trimmedText(sale.get("id")));
    record.set("entityName", trimmedText(sale.get("customerName")));
    record.set("operationId", operationId);
    for (const char* field : {"customerId", "customerName", "productId", "productName", "quantity",
                              "unitPrice", "totalAmount", "branchId"}) {
        // Values are copied with their stored type and without trimming, and a null one is left
        // out. The branch keeps the key branchId here, where the other sale records use
        // transactionBranchId.
        const cloud::Value& value = sale.get(field);
        if (!value.isNull())
            record.set(field, value);
    }
    record.set("reason", reason);
    appendPerformer(record, performer);
    record.set("timestamp", timestamp);
    return record;
}

}  // namespace ostrel::activity
