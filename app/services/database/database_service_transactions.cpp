// The store transactions of DatabaseService: invoice numbers, credit sales, replayed offline
// sales and credit repayments. Each reads everything it needs inside its transaction before
// writing, so a re-run after contention sees the current state and takes the time anew.
#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/database/invoice_counter.h"
#include "services/database/writes_detail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/field_rules.h"
#include "models/invoice_item.h"

namespace ostrel {

namespace {

// The two "partially recorded" messages are for a sale whose marker exists while its invoice does
// not.
constexpr const char* kCreditSalePartial = "This credit sale was already partially recorded.";
constexpr const char* kOfflineSalePartial = "This offline sale was already partially recorded.";
constexpr const char* kProductNotFound = "Product could not be found.";
constexpr const char* kNotEnoughStock = "Not enough stock available. Available: ";
constexpr const char* kAmountNotPositive = "Payment amount must be greater than zero.";
constexpr const char* kAccountNotFound = "Credit account could not be found.";
constexpr const char* kNoOutstandingBalance = "This credit account has no outstanding balance.";
constexpr const char* kAboveOutstandingBalance =
    "Payment cannot be greater than the outstanding balance.";
// Only reachable through a corrupted document; a clear refusal beats a wrong sum.
constexpr const char* kInvalidBalance = "This credit account holds an invalid balance.";

// An amount in whole kobo (two decimals), or nothing when it is not finite or too large to
// hold every kobo exactly.
std::optional<int64_t> toKobo(double amount) {
    // Example: 299.96999999999997 becomes about 29996.999999999996 and rounds to 29997, the same
    // as 299.97. The finite test comes before the rounding because `llround` has no defined result
    // for NaN or infinity, and 2^53 is the limit up to which a double holds every whole number.
    // Negative amounts are converted too.
    const double kobo = amount * 100;
    if (!std::isfinite(kobo) || std::fabs(kobo) > 0x1p53)
        return std::nullopt;
    return std::llround(kobo);
}

// Both kinds share recordSale. A credit sale also reads the customer's account and writes the
// account and an entry, and its invoice gets the credit status instead of unpaid.
enum class SaleKind { Credit, Offline };

// The references one sale touches, built once before the transaction and captured by it, so each
// run works on the same documents.
struct SaleDocuments {
    cloud::DocumentReference product;
    cloud::DocumentReference marker;
    cloud::DocumentReference companySale;
    cloud::DocumentReference invoice;
    detail::InvoiceCounter counter;
    cloud::DocumentReference creditAccount;  // credit sales only
    cloud::DocumentReference creditEntry;    // credit sales only
};

// Checks the ids, then builds the references without reading anything. The sale's id names the
// marker, the company copy, the invoice and the credit entry, so one sale always leads to the same
// documents.
SaleDocuments saleDocuments(const cloud::Firestore& db, const cloud::DocumentReference& user,
                            const std::string& companyId, const BusinessTransaction& sale,
                            SaleKind kind) {
    detail::requireSegment("company", companyId);
    detail::requireSegment("sale", sale.id());
    detail::requireSegment("product", sale.productId());
    // An offline sale uses no customer path, so its customer id is not checked.
    if (kind == SaleKind::Credit)
        detail::requireSegment("customer", sale.customerId());

    const auto company = docs::company(db, companyId);
    SaleDocuments docs;
    docs.product = company.collection("products").doc(sale.productId());
    // The copy under the user's own document doubles as the marker that recordSale looks for.
    docs.marker = user.collection("transactions").doc(sale.id());
    docs.companySale = company.collection("transactions").doc(sale.id());
    docs.invoice = user.collection("invoices").doc(sale.id());
    docs.counter = detail::invoiceCounter(db, user, companyId);
    if (kind == SaleKind::Credit) {
        docs.creditAccount = company.collection("creditAccounts").doc(sale.customerId());
        // Entries lie beneath the account, so this line depends on `creditAccount` being set just
        // above.
        docs.creditEntry = docs.creditAccount.collection("entries").doc(sale.id());
    }
    return docs;
}

// The stored product with `id` and `branchId` made texts first, so that older documents with
// a numeric branch or no id still convert.
Product productOf(const cloud::DocumentSnapshot& snap, const BusinessTransaction& sale) {
    cloud::Map map = snap.data();
    // `storedId` may refer into `map`, so it is turned into text before the map is changed.
    const cloud::Value& storedId = map.get("id");
    // The fallback is the sale's product id, which is also the name of the document that was read.
    std::string id = storedId.isNull() ? sale.productId() : fields::textForm(storedId);
    std::string branchId = fields::textForm(map.get("branchId"));
    map.set("id", std::move(id));
    map.set("branchId", std::move(branchId));
    return Product::fromMap(map);
}

// The amounts come straight from the sale; nothing is recomputed, and with no discount the
// subtotal equals the total. The caller picks the status to match the kind of sale.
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

// The sale's id serves as both the entry's own id and its transaction id, and the entry carries
// the same number as the invoice written with it.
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
    // Taken once, so a new account starts with equal creation and update times. Example: an
    // account with 1000 credit and 400 paid becomes 1250 credit and 400 paid after a sale of 250;
    // without an old account it would start at 250 and 0.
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
    // May run again after contention, so everything that depends on stored data is worked out
    // inside. The captures are copies and are not changed, so each run starts from the same sale.
    auto handler = [docs, kind, phone, dueDate,
                    sale](cloud::Transaction& t) -> QCoro::Task<std::string> {
        // Every document the sale depends on, in one read.
        std::vector<cloud::DocumentReference> refs{docs.product, docs.marker, docs.invoice,
                                                   docs.counter.ref};
        // Added last, so the first four positions mean the same for both kinds and `snaps[4]`
        // exists for credit sales only.
        if (kind == SaleKind::Credit)
            refs.push_back(docs.creditAccount);
        const auto snaps = co_await t.getAll(std::move(refs));
        const auto& productSnap = snaps[0];
        const auto& markerSnap = snaps[1];
        const auto& invoiceSnap = snaps[2];
        const auto& counterSnap = snaps[3];

        // Comes before the product and stock checks: a sale already recorded must return its
        // number even if the product is now gone or sold out.
        if (markerSnap.exists()) {
            if (invoiceSnap.exists())
                co_return fields::textForm(invoiceSnap.data().get("invoiceNumber"));
            // A marker without an invoice leaves no number to return. Going on would lower the
            // stock a second time, so the sale is refused and nothing is written.
            throw ServiceError(kind == SaleKind::Credit ? kCreditSalePartial : kOfflineSalePartial);
        }
        // For a credit sale a product document without fields counts as missing; for an offline
        // sale only a document that does not exist does.
        const bool productMissing =
            !productSnap.exists() || (kind == SaleKind::Credit && productSnap.data().empty());
        if (productMissing)
            throw ServiceError(kProductNotFound);

        // Read from the stored product, so sales made since this one was entered are already taken
        // off.
        const int64_t available = productOf(productSnap, sale).stockQuantity();
        // Equality passes: with 3 available a sale of 3 goes through and leaves 0, and a sale of 4
        // is refused with "Available: 3".
        if (available < sale.quantity())
            throw ServiceError(kNotEnoughStock + std::to_string(available));

        std::optional<CreditAccount> account;
        if (kind == SaleKind::Credit) {
            const auto& accountSnap = snaps[4];
            // An absent or empty account leaves `account` unset, and creditAccountAfter then
            // starts the totals from zero.
            if (accountSnap.exists() && !accountSnap.data().empty())
                account = CreditAccount::fromMap(accountSnap.data());
        }

        // The last step that may read, so it has to stay above the first write.
        auto drawing = detail::nextInvoiceValue(t, docs.counter, counterSnap);
        const int64_t next = co_await std::move(drawing);
        const std::string number = detail::invoiceNumberNow(next);

        const auto merge = cloud::SetOptions::Merge();
        cloud::Map stock;
        // Uses the `available` read in this run: 10 in stock and 3 sold stores 7. Should another
        // till change the product meanwhile, the run is repeated with the new stock.
        stock.set("stockQuantity", cloud::Value(available - sale.quantity()));
        t.update(docs.product, std::move(stock));
        t.set(docs.counter.ref, detail::counterWrite(next), merge);
        // Written in the same transaction as the stock, the counter and the invoice, so the marker
        // cannot appear without them; the early return above relies on that.
        t.set(docs.marker, sale.toMap());
        // With merge, fields already on the document that the sale's map does not name are kept.
        // The same holds for the invoice, account and entry below.
        t.set(docs.companySale, sale.toMap(), merge);
        if (kind == SaleKind::Credit) {
            t.set(docs.invoice, invoiceFor(sale, number, phone, Invoice::kCredit).toMap(), merge);
            // The total was computed from the account read in this transaction, so two credit
            // sales to one customer at the same time both count.
            t.set(docs.creditAccount, creditAccountAfter(account, sale, phone).toMap(), merge);
            t.set(docs.creditEntry, creditEntryFor(sale, number, dueDate).toMap(), merge);
        } else {
            t.set(docs.invoice, invoiceFor(sale, number, phone, Invoice::kUnpaid).toMap(), merge);
        }
        co_return number;
    };
    co_return co_await db.runTransaction(handler);
}

// Writes `data` only when nothing is stored under `ref`, and returns whether it did. Test and
// write share one transaction, so of two callers creating the same document one gets true and the
// other false.
QCoro::Task<bool> createIfAbsent(cloud::Firestore db, cloud::DocumentReference ref,
                                 cloud::Map data) {
    auto handler = [ref, data](cloud::Transaction& t) -> QCoro::Task<bool> {
        const auto snap = co_await t.get(ref);
        // An existing document is left untouched, even when its contents differ from `data`.
        if (snap.exists())
            co_return false;
        t.set(ref, data);
        co_return true;
    };
    co_return co_await db.runTransaction(handler);
}

}  // namespace

// Returns true when the product was stored and false when its id was already taken; the stored
// product is not updated in that case.
QCoro::Task<bool> DatabaseService::createProductIfAbsent(Product product) {
    auto* self = this;
    const auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    detail::requireSegment("product", product.id());
    auto ref = docs::company(self->m_db, companyId).collection("products").doc(product.id());
    auto creating = createIfAbsent(self->m_db, std::move(ref), product.toMap());
    co_return co_await std::move(creating);
}

// Works like createProductIfAbsent for a customer, but reads the company from the profile and
// reports a missing one with its own message before any path is built.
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

// Draws a number on its own, without a sale. The counter moves on in the same transaction, so the
// number is used up even if the caller never stores an invoice with it.
QCoro::Task<std::string> DatabaseService::generateInvoiceNumber() {
    cloud::Firestore db = m_db;
    const auto user = _userDocument();
    // An account without a profile or company draws from its own counter.
    auto reading = _profileSnapshot();
    const auto profile = co_await std::move(reading);
    const std::string companyId = profile.exists() ? companyIdOf(profile.data()) : "";
    // An empty company is a valid case here, so the check is made only when there is an id to
    // test.
    if (!companyId.empty())
        detail::requireSegment("company", companyId);
    const auto counter = detail::invoiceCounter(db, user, companyId);
    auto handler = [counter](cloud::Transaction& t) -> QCoro::Task<std::string> {
        auto reading = t.get(counter.ref);
        auto snap = co_await std::move(reading);
        // The counter is read first and handed over as a snapshot, as in recordSale, so the
        // single-number draw and the sales follow the same rule.
        auto drawing = detail::nextInvoiceValue(t, counter, std::move(snap));
        const int64_t next = co_await std::move(drawing);
        // Stores the value just drawn, so that the next draw continues from it; merge keeps the
        // counter's other fields.
        t.set(counter.ref, detail::counterWrite(next), cloud::SetOptions::Merge());
        co_return detail::invoiceNumberNow(next);
    };
    co_return co_await db.runTransaction(handler);
}

// Returns the invoice number of the credit sale. Calling it again with the same sale id returns
// the number stored the first time and adds nothing to the customer's debt.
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
    auto task = recordSale(std::move(db), std::move(docs), SaleKind::Credit,
                           std::move(customerPhone), std::move(dueDate), std::move(transaction));
    co_return co_await std::move(task);
}

// Replays a sale made without a connection. If an earlier attempt was stored but its answer got
// lost, sending the sale again returns that first number and leaves the stock alone.
QCoro::Task<std::string> DatabaseService::saveOfflineSale(std::string customerPhone,
                                                          BusinessTransaction transaction) {
    auto* self = this;
    cloud::Firestore db = m_db;
    const std::string companyId = co_await self->_companyId();
    auto docs = saleDocuments(db, self->_userDocument(), companyId, transaction, SaleKind::Offline);
    // No due date is passed, since only the credit entry would use one.
    auto task = recordSale(std::move(db), std::move(docs), SaleKind::Offline,
                           std::move(customerPhone), std::nullopt, std::move(transaction));
    co_return co_await std::move(task);
}

// Checks the amount and ids first, then stores the payment and raises the account's paid total in
// one transaction, so neither can be stored without the other. A refused payment throws before the
// first write.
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
        // A repayment never creates an account: a missing or empty one is refused.
        if (!snap.exists() || snap.data().empty())
            throw ServiceError(kAccountNotFound);
        const CreditAccount current = CreditAccount::fromMap(snap.data());

        // Compared in whole kobo: three sales of 99.99 add up to 299.96999..., which the
        // customer must be able to settle with the 299.97 shown.
        const auto credit = toKobo(current.totalCredit());
        const auto paid = toKobo(current.totalPaid());
        if (!credit || !paid)
            throw ServiceError(kInvalidBalance);
        // An account paid beyond its credit counts as owing nothing: 5000 kobo of credit and 6000
        // paid gives 0, not -1000, and is refused just below.
        const int64_t outstanding = std::max<int64_t>(0, *credit - *paid);
        if (outstanding <= 0)
            throw ServiceError(kNoOutstandingBalance);
        const auto amount =
            toKobo(payment.amount());  // finite and positive: only "too large" is missing
        // Paying exactly the balance is allowed. With 299.97 credit and 100 paid, 19997 kobo are
        // outstanding: 199.97 is accepted and 199.98 refused.
        if (!amount || *amount > outstanding)
            throw ServiceError(kAboveOutstandingBalance);

        t.set(paymentDoc, payment.toMap());
        cloud::Map update;
        // Kobo serve only for the comparison; the stored total remains a plain decimal sum. It
        // builds on the total read in this run, so repayments made at the same time both count.
        update.set("totalPaid", cloud::Value(current.totalPaid() + payment.amount()));
        // The store fills in its own time here, whereas a credit sale sets this field from the
        // local clock.
        update.set("updatedAt", cloud::Value::serverTimestamp());
        // Changes just these two fields, so the credit total and the customer's details stay as
        // stored.
        t.update(account, std::move(update));
    };
    co_await db.runTransaction(handler);
}

}  // namespace ostrel
