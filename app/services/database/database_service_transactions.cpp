// The store transactions of DatabaseService: invoice numbers, credit sales, replayed offline
// sales and credit repayments. Each reads everything it needs inside its transaction before
// writing, so a re-run after contention sees the current state and takes the time anew.
#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/database/writes_detail.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <cloud/path.h>

#include "models/field_rules.h"
#include "models/invoice_item.h"

namespace ostrel {

namespace {

constexpr const char* kCreditSalePartial = "This credit sale was already partially recorded.";
constexpr const char* kOfflineSalePartial = "This offline sale was already partially recorded.";
constexpr const char* kProductNotFound = "Product could not be found.";
constexpr const char* kNotEnoughStock = "Not enough stock available. Available: ";
constexpr const char* kAmountNotPositive = "Payment amount must be greater than zero.";
constexpr const char* kAccountNotFound = "Credit account could not be found.";
constexpr const char* kNoOutstandingBalance = "This credit account has no outstanding balance.";
constexpr const char* kAboveOutstandingBalance =
    "Payment cannot be greater than the outstanding balance.";
// Only reachable through corrupted documents; a clear refusal beats a wrong number or sum.
constexpr const char* kInvalidCounter = "The invoice counter holds an invalid value.";
constexpr const char* kInvalidBalance = "This credit account holds an invalid balance.";

cloud::DocumentReference counterDocument(const cloud::DocumentReference& user) {
    return user.collection("settings").doc("invoice");
}

// Where a draw takes its number: one counter for all accounts of a company, so that the owner
// and the staff never print the same number; an account without a company keeps its own.
// `seeds` are the accounts' own counters that a company counter not yet stored starts above.
struct CounterSource {
    cloud::DocumentReference counter;
    std::vector<cloud::DocumentReference> seeds;
};

QCoro::Task<CounterSource> counterSourceFor(cloud::Firestore db, cloud::DocumentReference user,
                                            std::string companyId) {
    CounterSource source;
    if (companyId.empty()) {
        source.counter = counterDocument(user);
        co_return source;
    }
    const auto company = docs::company(db, companyId);
    source.counter = docs::companyInvoiceCounter(db, companyId);
    auto probing = source.counter.get();
    const auto existing = co_await std::move(probing);
    if (existing.exists())
        co_return source;

    std::set<std::string> uids{user.id()};
    auto companyReading = company.get();
    const auto companySnap = co_await std::move(companyReading);
    const std::string owner = fields::textForm(companySnap.data().get(docs::companyField::kOwnerId));
    if (!owner.empty())
        uids.insert(owner);
    auto membersReading = company.collection(docs::kMembers).get();
    const auto members = co_await std::move(membersReading);
    for (const auto& member : members.docs()) {
        const std::string uid = fields::textForm(member.data().get(docs::memberField::kUserId));
        if (!uid.empty())
            uids.insert(uid);
    }
    for (const auto& uid : uids) {
        if (!cloud::segmentProblem(uid))
            source.seeds.push_back(counterDocument(db.collection("users").doc(uid)));
    }
    co_return source;
}

int64_t nextCounterValue(const cloud::DocumentSnapshot& counter);

// The next value of the source's counter, already read inside transaction `t` as `snap`.
QCoro::Task<int64_t> drawNextAfter(cloud::Transaction& t, const CounterSource& source,
                                   cloud::DocumentSnapshot snap) {
    if (snap.exists() || source.seeds.empty())
        co_return nextCounterValue(snap);
    int64_t highest = 0;
    for (const auto& seed : source.seeds) {
        const auto seedSnap = co_await t.get(seed);
        if (seedSnap.exists())
            highest = std::max(highest, nextCounterValue(seedSnap) - 1);
    }
    co_return highest + 1;
}

// The next value of the source's counter, read inside transaction `t`.
QCoro::Task<int64_t> drawNext(cloud::Transaction& t, const CounterSource& source) {
    auto snap = co_await t.get(source.counter);
    co_return co_await drawNextAfter(t, source, std::move(snap));
}

// `lastNumber` truncated, plus one; 1 without a numeric `lastNumber`. A value that cannot be
// continued (non-finite, negative, at the integer limit) is refused rather than restarted,
// since a restart would hand out numbers already printed on invoices.
int64_t nextCounterValue(const cloud::DocumentSnapshot& counter) {
    const cloud::Value& last = counter.data().get("lastNumber");
    if (!last.isNumber())
        return 1;
    const std::optional<int64_t> value = last.isInteger()
                                             ? std::optional<int64_t>(last.asInteger())
                                             : fields::truncateToInt64(last.asDouble());
    if (!value || *value < 0 || *value == std::numeric_limits<int64_t>::max())
        throw ServiceError(kInvalidCounter);
    return *value + 1;
}

int currentLocalYear() {
    return DateTime::now().toLocal().toQDateTime().date().year();
}

std::string invoiceNumberFor(int year, int64_t counter) {
    std::string digits = std::to_string(counter);
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), '0');
    return "INV-" + std::to_string(year) + "-" + digits;
}

cloud::Map counterWrite(int64_t next) {
    cloud::Map map;
    map.set("lastNumber", cloud::Value(next));
    map.set("updatedAt", cloud::Value::serverTimestamp());
    return map;
}

// An amount in whole kobo (two decimals), or nothing when it is not finite or too large to
// hold every kobo exactly.
std::optional<int64_t> toKobo(double amount) {
    const double kobo = amount * 100;
    if (!std::isfinite(kobo) || std::fabs(kobo) > 0x1p53)
        return std::nullopt;
    return std::llround(kobo);
}

enum class SaleKind { Credit, Offline };

struct SaleDocuments {
    cloud::DocumentReference product;
    cloud::DocumentReference marker;
    cloud::DocumentReference companySale;
    cloud::DocumentReference invoice;
    CounterSource counter;
    cloud::DocumentReference creditAccount;  // credit sales only
    cloud::DocumentReference creditEntry;    // credit sales only
};

SaleDocuments saleDocuments(const cloud::Firestore& db, const cloud::DocumentReference& user,
                            const std::string& companyId, const BusinessTransaction& sale,
                            SaleKind kind) {
    detail::requireSegment("company", companyId);
    detail::requireSegment("sale", sale.id());
    detail::requireSegment("product", sale.productId());
    if (kind == SaleKind::Credit)
        detail::requireSegment("customer", sale.customerId());

    const auto company = docs::company(db, companyId);
    SaleDocuments docs;
    docs.product = company.collection("products").doc(sale.productId());
    docs.marker = user.collection("transactions").doc(sale.id());
    docs.companySale = company.collection("transactions").doc(sale.id());
    docs.invoice = user.collection("invoices").doc(sale.id());
    if (kind == SaleKind::Credit) {
        docs.creditAccount = company.collection("creditAccounts").doc(sale.customerId());
        docs.creditEntry = docs.creditAccount.collection("entries").doc(sale.id());
    }
    return docs;
}

// The stored product with `id` and `branchId` made texts first, so that older documents with
// a numeric branch or no id still convert.
Product productOf(const cloud::DocumentSnapshot& snap, const BusinessTransaction& sale) {
    cloud::Map map = snap.data();
    const cloud::Value& storedId = map.get("id");
    std::string id = storedId.isNull() ? sale.productId() : fields::textForm(storedId);
    std::string branchId = fields::textForm(map.get("branchId"));
    map.set("id", std::move(id));
    map.set("branchId", std::move(branchId));
    return Product::fromMap(map);
}

Invoice invoiceFor(const BusinessTransaction& sale, const std::string& number,
                   const std::string& phone, const char* paymentStatus) {
    InvoiceItem item(InvoiceItem::Fields{
        .productId = sale.productId(),
        .productName = sale.productName(),
        .quantity = sale.quantity(),
        .unitPrice = sale.unitPrice(),
        .total = sale.totalAmount(),
    });
    Invoice::Fields f;
    f.id = sale.id();
    f.invoiceNumber = number;
    f.customerName = sale.customerName();
    f.customerPhone = phone;
    f.date = sale.date();
    f.items.push_back(std::move(item));
    f.subtotal = sale.totalAmount();
    f.discount = 0.0;
    f.totalAmount = sale.totalAmount();
    f.paymentStatus = paymentStatus;
    return Invoice(std::move(f));
}

CreditEntry creditEntryFor(const BusinessTransaction& sale, const std::string& number,
                           const std::optional<DateTime>& dueDate) {
    return CreditEntry(CreditEntry::Fields{
        .id = sale.id(),
        .transactionId = sale.id(),
        .invoiceNumber = number,
        .customerId = sale.customerId(),
        .customerName = sale.customerName(),
        .branchId = sale.branchId(),
        .productId = sale.productId(),
        .productName = sale.productName(),
        .quantity = sale.quantity(),
        .unitPrice = sale.unitPrice(),
        .totalAmount = sale.totalAmount(),
        .date = sale.date(),
        .dueDate = dueDate,
    });
}

// The customer's account after this sale: name, phone and branch follow the latest sale;
// creation time and repayments carry over.
CreditAccount creditAccountAfter(const std::optional<CreditAccount>& old,
                                 const BusinessTransaction& sale, const std::string& phone) {
    const DateTime now = DateTime::now();
    return CreditAccount(CreditAccount::Fields{
        .id = sale.customerId(),
        .customerId = sale.customerId(),
        .customerName = sale.customerName(),
        .customerPhone = phone,
        .branchId = sale.branchId(),
        .totalCredit = (old ? old->totalCredit() : 0.0) + sale.totalAmount(),
        .totalPaid = old ? old->totalPaid() : 0.0,
        .createdAt = old ? old->createdAt() : now,
        .updatedAt = now,
    });
}

// One sale as one transaction. The account's own copy of the sale marks it as recorded: a
// second submission returns the stored invoice number and writes nothing.
QCoro::Task<std::string> recordSale(cloud::Firestore db, SaleDocuments docs, SaleKind kind,
                                    std::string phone, std::optional<DateTime> dueDate,
                                    BusinessTransaction sale) {
    auto handler = [docs, kind, phone, dueDate,
                    sale](cloud::Transaction& t) -> QCoro::Task<std::string> {
        // Every document the sale depends on, in one read.
        std::vector<cloud::DocumentReference> refs{docs.product, docs.marker, docs.invoice,
                                                   docs.counter.counter};
        if (kind == SaleKind::Credit)
            refs.push_back(docs.creditAccount);
        const auto snaps = co_await t.getAll(std::move(refs));
        const auto& productSnap = snaps[0];
        const auto& markerSnap = snaps[1];
        const auto& invoiceSnap = snaps[2];
        const auto& counterSnap = snaps[3];

        if (markerSnap.exists()) {
            if (invoiceSnap.exists())
                co_return fields::textForm(invoiceSnap.data().get("invoiceNumber"));
            throw ServiceError(kind == SaleKind::Credit ? kCreditSalePartial : kOfflineSalePartial);
        }
        const bool productMissing =
            !productSnap.exists() || (kind == SaleKind::Credit && productSnap.data().empty());
        if (productMissing)
            throw ServiceError(kProductNotFound);

        const int64_t available = productOf(productSnap, sale).stockQuantity();
        if (available < sale.quantity())
            throw ServiceError(kNotEnoughStock + std::to_string(available));

        std::optional<CreditAccount> account;
        if (kind == SaleKind::Credit) {
            const auto& accountSnap = snaps[4];
            if (accountSnap.exists() && !accountSnap.data().empty())
                account = CreditAccount::fromMap(accountSnap.data());
        }

        const int year = currentLocalYear();
        const int64_t next = co_await drawNextAfter(t, docs.counter, counterSnap);
        const std::string number = invoiceNumberFor(year, next);

        const auto merge = cloud::SetOptions::Merge();
        cloud::Map stock;
        stock.set("stockQuantity", cloud::Value(available - sale.quantity()));
        t.update(docs.product, std::move(stock));
        t.set(docs.counter.counter, counterWrite(next), merge);
        t.set(docs.marker, sale.toMap());
        t.set(docs.companySale, sale.toMap(), merge);
        if (kind == SaleKind::Credit) {
            t.set(docs.invoice, invoiceFor(sale, number, phone, Invoice::kCredit).toMap(), merge);
            t.set(docs.creditAccount, creditAccountAfter(account, sale, phone).toMap(), merge);
            t.set(docs.creditEntry, creditEntryFor(sale, number, dueDate).toMap(), merge);
        } else {
            t.set(docs.invoice, invoiceFor(sale, number, phone, Invoice::kUnpaid).toMap(), merge);
        }
        co_return number;
    };
    co_return co_await db.runTransaction(handler);
}

QCoro::Task<bool> createIfAbsent(cloud::Firestore db, cloud::DocumentReference ref,
                                 cloud::Map data) {
    auto handler = [ref, data](cloud::Transaction& t) -> QCoro::Task<bool> {
        const auto snap = co_await t.get(ref);
        if (snap.exists())
            co_return false;
        t.set(ref, data);
        co_return true;
    };
    co_return co_await db.runTransaction(handler);
}

}  // namespace

QCoro::Task<bool> DatabaseService::createProductIfAbsent(Product product) {
    auto* self = this;
    const auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    detail::requireSegment("product", product.id());
    auto ref = docs::company(self->m_db, companyId).collection("products").doc(product.id());
    auto creating = createIfAbsent(self->m_db, std::move(ref), product.toMap());
    co_return co_await std::move(creating);
}

QCoro::Task<bool> DatabaseService::createCustomerIfAbsent(Customer customer) {
    auto* self = this;
    const auto profile = co_await self->_getCurrentUserProfile();
    const std::string companyId = companyIdOf(profile);
    if (companyId.empty())
        throw ServiceError(messages::kCompanyMissing);
    detail::requireSegment("company", companyId);
    detail::requireSegment("customer", customer.id());
    auto ref = docs::company(self->m_db, companyId).collection("customers").doc(customer.id());
    auto creating = createIfAbsent(self->m_db, std::move(ref), customer.toMap());
    co_return co_await std::move(creating);
}

QCoro::Task<std::string> DatabaseService::generateInvoiceNumber() {
    cloud::Firestore db = m_db;
    const auto user = _userDocument();
    // An account without a profile or company draws from its own counter.
    auto reading = _profileSnapshot();
    const auto profile = co_await std::move(reading);
    const std::string companyId = profile.exists() ? companyIdOf(profile.data()) : "";
    if (!companyId.empty())
        detail::requireSegment("company", companyId);
    auto locating = counterSourceFor(db, user, companyId);
    const CounterSource source = co_await std::move(locating);
    auto handler = [source](cloud::Transaction& t) -> QCoro::Task<std::string> {
        const int year = currentLocalYear();
        const int64_t next = co_await drawNext(t, source);
        t.set(source.counter, counterWrite(next), cloud::SetOptions::Merge());
        co_return invoiceNumberFor(year, next);
    };
    co_return co_await db.runTransaction(handler);
}

QCoro::Task<std::string> DatabaseService::saveCreditSale(std::string customerPhone,
                                                         std::optional<DateTime> dueDate,
                                                         BusinessTransaction transaction) {
    auto* self = this;
    cloud::Firestore db = m_db;
    const auto profile = co_await self->_getCurrentUserProfile();
    const std::string companyId = companyIdOf(profile);
    if (companyId.empty())
        throw ServiceError(messages::kCompanyMissing);
    auto docs = saleDocuments(db, self->_userDocument(), companyId, transaction, SaleKind::Credit);
    auto locating = counterSourceFor(db, self->_userDocument(), companyId);
    docs.counter = co_await std::move(locating);
    auto task = recordSale(std::move(db), std::move(docs), SaleKind::Credit,
                           std::move(customerPhone), std::move(dueDate), std::move(transaction));
    co_return co_await std::move(task);
}

QCoro::Task<std::string> DatabaseService::saveOfflineSale(std::string customerPhone,
                                                          BusinessTransaction transaction) {
    auto* self = this;
    cloud::Firestore db = m_db;
    const std::string companyId = co_await self->_companyId();
    auto docs = saleDocuments(db, self->_userDocument(), companyId, transaction, SaleKind::Offline);
    auto locating = counterSourceFor(db, self->_userDocument(), companyId);
    docs.counter = co_await std::move(locating);
    auto task = recordSale(std::move(db), std::move(docs), SaleKind::Offline,
                           std::move(customerPhone), std::nullopt, std::move(transaction));
    co_return co_await std::move(task);
}

QCoro::Task<void> DatabaseService::recordCreditPayment(CreditPayment payment) {
    auto* self = this;
    cloud::Firestore db = m_db;
    const auto profile = co_await self->_getCurrentUserProfile();
    const std::string companyId = companyIdOf(profile);
    if (companyId.empty())
        throw ServiceError(messages::kCompanyMissing);
    // NaN fails "> 0" by itself; an infinity would otherwise pass it.
    if (!(payment.amount() > 0) || !std::isfinite(payment.amount()))
        throw ServiceError(kAmountNotPositive);
    detail::requireSegment("company", companyId);
    detail::requireSegment("credit account", payment.creditAccountId());
    detail::requireSegment("payment", payment.id());

    const auto account = docs::creditAccount(db, companyId, payment.creditAccountId());
    const auto paymentDoc = account.collection("payments").doc(payment.id());
    auto handler = [account, paymentDoc, payment](cloud::Transaction& t) -> QCoro::Task<void> {
        const auto snap = co_await t.get(account);
        if (!snap.exists() || snap.data().empty())
            throw ServiceError(kAccountNotFound);
        const CreditAccount current = CreditAccount::fromMap(snap.data());

        // Compared in whole kobo: three sales of 99.99 add up to 299.96999..., which the
        // customer must be able to settle with the 299.97 shown.
        const auto credit = toKobo(current.totalCredit());
        const auto paid = toKobo(current.totalPaid());
        if (!credit || !paid)
            throw ServiceError(kInvalidBalance);
        const int64_t outstanding = std::max<int64_t>(0, *credit - *paid);
        if (outstanding <= 0)
            throw ServiceError(kNoOutstandingBalance);
        const auto amount =
            toKobo(payment.amount());  // finite and positive: only "too large" is missing
        if (!amount || *amount > outstanding)
            throw ServiceError(kAboveOutstandingBalance);

        t.set(paymentDoc, payment.toMap());
        cloud::Map update;
        update.set("totalPaid", cloud::Value(current.totalPaid() + payment.amount()));
        update.set("updatedAt", cloud::Value::serverTimestamp());
        t.update(account, std::move(update));
    };
    co_await db.runTransaction(handler);
}

}  // namespace ostrel
