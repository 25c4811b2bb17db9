// The online cash or transfer sale as one store transaction: the stock is read, checked and
// lowered on the stored product (not on a screen's copy), the invoice number is drawn from
// the counter read with it, and only this sale and its invoice are written, so two tills can
// neither oversell, overwrite each other's stock nor print one number twice, and the cost of
// a sale does not grow with the company's history.
#include <QDebug>
#include <QString>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/account_documents.h"
#include "models/field_rules.h"
#include "models/invoice.h"
#include "models/invoice_item.h"
#include "services/activity_records.h"
#include "services/database/database_service.h"
#include "services/database/invoice_counter.h"
#include "services/database/writes_detail.h"

namespace ostrel {

namespace {

// The stock at hand is appended to kNotEnoughStock, so its trailing space belongs to the message:
// with 4 left it reads "Available: 4".
constexpr const char* kProductNotFound = "Product could not be found.";
constexpr const char* kNotEnoughStock = "Not enough stock available. Available: ";
constexpr const char* kAlreadyRecorded = "This sale was already recorded.";

// Builds a one-line invoice that shares the sale's id. The amounts are taken from the sale and not
// recomputed from quantity and price; with the discount at zero, subtotal, total and the item's
// total are the same figure.
Invoice unpaidInvoice(const BusinessTransaction& sale, const std::string& number,
                      const std::string& phone) {
    Invoice::Fields f;
    f.id = sale.id();
    f.invoiceNumber = number;
    f.customerName = sale.customerName();
    f.customerPhone = phone;
    f.date = sale.date();
    f.items.push_back(InvoiceItem(InvoiceItem::Fields{
        .productId = sale.productId(),
        .productName = sale.productName(),
        .quantity = sale.quantity(),
        .unitPrice = sale.unitPrice(),
        .total = sale.totalAmount(),
    }));
    f.subtotal = sale.totalAmount();
    f.discount = 0.0;
    f.totalAmount = sale.totalAmount();
    f.paymentStatus = Invoice::kUnpaid;
    return Invoice(std::move(f));
}

// The stored product with `id` and `branchId` as texts, so older documents still convert.
Product storedProduct(const cloud::DocumentSnapshot& snap, const std::string& productId) {
    cloud::Map map = snap.data();
    // `storedId` may refer into `map`, so both texts are finished before either `set` changes the
    // map.
    const cloud::Value& storedId = map.get("id");
    // A document without an id takes the id it is stored under, which the caller passes in.
    std::string id = storedId.isNull() ? productId : fields::textForm(storedId);
    std::string branchId = fields::textForm(map.get("branchId"));
    map.set("id", std::move(id));
    map.set("branchId", std::move(branchId));
    return Product::fromMap(map);
}

// Who made the sale, for its "transaction_created" record: read while the sale is stored.
struct PerformerRead {
    // Filled when the read succeeds; otherwise `failure` holds the exception. Check `failure`
    // before dereferencing this, as logStoredSale does.
    std::optional<activity::Performer> performer;
    std::exception_ptr failure;
};

// Takes its arguments by value because storeThenLog starts it and awaits it only later, after
// other work. A failure is returned in the result instead of thrown, so that trouble naming the
// performer cannot pass for a failed sale.
QCoro::Task<PerformerRead> readPerformer(DatabaseService* service, cloud::Map profile,
                                         std::string companyId, std::string branchId) {
    PerformerRead out;
    try {
        auto source = detail::performerSource(*service, std::move(profile), std::move(companyId));
        auto db = service->db();
        out.performer = co_await activity::resolvePerformer(
            db, std::move(source), activity::PerformerRule::Sale, std::move(branchId));
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}

// The sale's "transaction_created" record; a failure is only written to the console, since
// the sale itself is already stored.
QCoro::Task<void> logStoredSale(cloud::Firestore db, PerformerRead read, std::string companyId,
                                BusinessTransaction sale, activity::SaleForm form) {
    try {
        // Rethrown inside the `try`, so a failed read of the performer and a failed write of the
        // record end in the same console line.
        if (read.failure)
            std::rethrow_exception(read.failure);
        detail::requireSegment("company", companyId);
        // `doc()` without a name picks a fresh id, which is also put into the record itself
        // through `ref.id()`.
        auto ref = docs::companyCollection(db, companyId, "activityLogs").doc();
        auto record = activity::transactionCreated(ref.id(), sale, form, *read.performer,
                                                   DateTime::now().toIsoString());
        co_await ref.set(std::move(record));
        qDebug().noquote() << "TRANSACTION ACTIVITY LOG SUCCESS";
    } catch (...) {
        qDebug().noquote() << QString::fromStdString("TRANSACTION ACTIVITY LOG ERROR: " +
                                                     errorText(std::current_exception()));
    }
}

// Awaits `saving` while who made the sale is read, so that their round trips overlap, then
// writes the sale's record once the sale is stored.
template <typename T>
QCoro::Task<T> storeThenLog(DatabaseService* service, cloud::Map profile, std::string companyId,
                            BusinessTransaction sale, activity::SaleForm form,
                            QCoro::Task<T> saving) {
    // The performer read begins before the sale is awaited. `companyId` is copied and the branch
    // is read from `sale` here, since both are still needed for the record afterwards.
    auto performerRead = readPerformer(service, std::move(profile), companyId, sale.branchId());
    std::exception_ptr failure;
    std::optional<T> stored;
    try {
        stored = co_await std::move(saving);
    } catch (...) {
        // The exception is kept rather than rethrown at once, because the performer read still has
        // to be awaited and `co_await` is not allowed inside a catch block.
        failure = std::current_exception();
    }
    // Awaited whether or not the sale was stored, so the read, which works through `service`, does
    // not go on after this coroutine has ended.
    PerformerRead performer = co_await std::move(performerRead);
    // A sale that failed leaves no activity record, and the caller gets the original exception.
    if (failure)
        std::rethrow_exception(failure);
    co_await logStoredSale(service->db(), std::move(performer), std::move(companyId),
                           std::move(sale), form);
    // `stored` holds a value here: the only way to leave it empty is an exception, which was
    // rethrown above.
    co_return std::move(*stored);
}

}  // namespace

// Resolves the company, checks the ids, then stores the sale and logs it through storeThenLog. The
// result carries the invoice number and the product with its lowered stock, so the caller need not
// read it again. Unlike recordSale, a repeated sale id is refused with an error instead of
// answered with the first number.
QCoro::Task<DatabaseService::OnlineSale> DatabaseService::recordOnlineSale(
    std::string customerPhone, BusinessTransaction transaction) {
    auto* self = this;
    cloud::Firestore db = m_db;
    auto profile = co_await self->_getCurrentUserProfile();
    const std::string companyId = companyIdOf(profile);
    if (companyId.empty())
        throw ServiceError(messages::kCompanyMissing);
    // The ids are checked before they become parts of document paths.
    detail::requireSegment("company", companyId);
    detail::requireSegment("sale", transaction.id());
    detail::requireSegment("product", transaction.productId());

    const auto user = self->_userDocument();
    const auto company = docs::company(db, companyId);
    const auto productDoc = company.collection(docs::kProducts).doc(transaction.productId());
    const auto companySale = company.collection(docs::kTransactions).doc(transaction.id());
    const auto ownCopy = user.collection(docs::kTransactions).doc(transaction.id());
    const auto invoiceDoc = user.collection(docs::kInvoices).doc(transaction.id());
    const auto counter = detail::invoiceCounter(db, user, companyId);

    // The transaction may run this more than once, so it captures copies and builds its results
    // afresh each time. It is a named local because a coroutine lambda reads its captures from the
    // closure object, which must outlive the run.
    auto handler = [productDoc, companySale, ownCopy, invoiceDoc, counter, customerPhone,
                    transaction](cloud::Transaction& t) -> QCoro::Task<OnlineSale> {
        // The snapshots are used by position: product, company sale, counter. Keep this order in
        // step with the indexes below.
        std::vector<cloud::DocumentReference> refs{productDoc, companySale, counter.ref};
        const auto snaps = co_await t.getAll(std::move(refs));
        const auto& productSnap = snaps[0];
        const auto& saleSnap = snaps[1];
        // Tested before the stock, so a repeat gets the right answer: if the first run sold the
        // last 2 pieces, the second would otherwise be told that 0 are available.
        if (saleSnap.exists())
            throw ServiceError(kAlreadyRecorded);
        if (!productSnap.exists() || productSnap.data().empty())
            throw ServiceError(kProductNotFound);
        const Product current = storedProduct(productSnap, productDoc.id());
        const int64_t quantity = transaction.quantity();
        // Selling exactly what is left is allowed: with 5 in stock a sale of 5 leaves 0, while a
        // sale of 6 is refused.
        if (current.stockQuantity() < quantity)
            throw ServiceError(kNotEnoughStock + std::to_string(current.stockQuantity()));

        int64_t next = 0;
        try {
            // Drawn before the first write, because the drawing gets the transaction and a store
            // transaction must finish its reads before it writes.
            auto drawing = detail::nextInvoiceValue(t, counter, snaps[2]);
            next = co_await std::move(drawing);
        } catch (...) {
            // Wrapped in its own type with the cause inside, so a caller can tell a failed invoice
            // number from a refused sale.
            throw InvoiceNumberError(std::current_exception());
        }
        OnlineSale out;
        out.invoiceNumber = detail::invoiceNumberNow(next);

        Product::Fields updated = current.fields();
        // The same figure goes to the store and into the returned product, so both show the stock
        // after this sale.
        updated.stockQuantity = current.stockQuantity() - quantity;
        cloud::Map stock;
        stock.set("stockQuantity", cloud::Value(updated.stockQuantity));
        const cloud::Map sale = transaction.toMap();
        // Only `stockQuantity` is sent, so the product's other stored fields are left as they are.
        t.update(productDoc, std::move(stock));
        t.set(counter.ref, detail::counterWrite(next), cloud::SetOptions::Merge());
        t.set(companySale, sale);
        t.set(ownCopy, sale);
        t.set(invoiceDoc, unpaidInvoice(transaction, out.invoiceNumber, customerPhone).toMap());
        out.product = Product(std::move(updated));
        co_return out;
    };
    auto recording = db.runTransaction(handler);
    // `handler` holds its own copy of the sale, so the original can be moved into the log step.
    auto storing = storeThenLog(self, std::move(profile), companyId, std::move(transaction),
                                activity::SaleForm::CashOrTransfer, std::move(recording));
    co_return co_await std::move(storing);
}

QCoro::Task<std::string> DatabaseService::saveCreditSaleAndLog(std::string customerPhone,
                                                               std::optional<DateTime> dueDate,
                                                               BusinessTransaction transaction) {
    auto* self = this;
    // The sale reads the same profile (once within a ProfileScope).
    auto profile = co_await self->_getCurrentUserProfile();
    // An empty company is not refused here: saveCreditSale makes that check and throws, and
    // storeThenLog then passes the error on without logging.
    const std::string companyId = companyIdOf(profile);
    // The sale is copied into the saving because the activity record needs it as well.
    auto saving = self->saveCreditSale(std::move(customerPhone), std::move(dueDate), transaction);
    auto storing = storeThenLog(self, std::move(profile), companyId, std::move(transaction),
                                activity::SaleForm::Credit, std::move(saving));
    co_return co_await std::move(storing);
}

}  // namespace ostrel
