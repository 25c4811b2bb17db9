// TransactionsScreen's saves: the checks before a sale and its three paths (online cash or
// transfer, offline cash or transfer, online credit).
#include "transactions_screen.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <exception>

#include <async/async.h>

#include "models/field_rules.h"
#include "services/connectivity_service.h"
#include "services/database/database_service.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/pending_offline_sale.h"
#include "services/offline/product_offline_cache_service.h"
#include "services/offline/transaction_offline_cache_service.h"
#include "services/service_error.h"
#include "transactions_screen_detail.h"
#include "ui/gate_support.h"

namespace ostrel {

namespace {

using gates::log;

const std::string kRule(42, '=');

// A Product is changed by copying its fields and building a new one, so the caller's object keeps
// its old stock. The offline and credit paths need this because their store calls hand back no
// updated product: with 10 listed and 3 sold they pass 7.
Product withStock(const Product& product, int64_t stock) {
    Product::Fields f = product.fields();
    f.stockQuantity = stock;
    return Product(std::move(f));
}

QString text(const std::string& prefix, std::exception_ptr error) {
    return QString::fromStdString(prefix + errorText(error));
}

// The sale is stored; a page cache that cannot follow only costs the offline view, so its
// failure is logged and never reported as a failed sale.
QCoro::Task<void> followInCaches(
    std::vector<Product> products,
    std::shared_ptr<const std::vector<BusinessTransaction>> transactions, std::string userId,
    std::string label) {
    // One try covers both writes: if the product save throws, the sales save is not attempted. The
    // coroutine still ends normally, so the sale that awaits it goes on to its success message.
    try {
        auto productsSaving = ProductOfflineCacheService::instance().updateProducts(
            std::move(products), userId);
        co_await productsSaving;
        auto salesSaving = TransactionOfflineCacheService::instance().saveSharedTransactions(
            std::move(transactions), userId);
        co_await salesSaving;
    } catch (...) {
        log(label + " CACHE ERROR: " + errorText(std::current_exception()));
    }
}

}  // namespace

// The id is the current time in milliseconds, raised to one past the last issued id when the clock
// has not moved on or has gone back. With last at 1000 and a clock reading of 1000 or 990, the
// result is 1001. This holds within one running program only, since last starts at 0 again each
// time.
std::string TransactionsScreen::nextSaleId() {
    // Two saves started in the same millisecond (a double press) must not share an id: it
    // is also the id of the invoice and of the stored sale.
    static std::atomic<int64_t> last{0};
    int64_t candidate = QDateTime::currentMSecsSinceEpoch();
    int64_t previous = last.load();
    while (true) {
        const int64_t id = std::max(candidate, previous + 1);
        // When another caller got in first, compare_exchange_weak loads its id into previous, so
        // the next round counts on from there. A spurious failure just repeats the round. The
        // clock need not be read again, because the maximum already keeps the id above previous.
        if (last.compare_exchange_weak(previous, id))
            return std::to_string(id);
    }
}

// Starts the save and returns without waiting. Refusals and store errors are shown inside the
// coroutines; an exception that escapes them ends up here and is only logged.
void TransactionsScreen::completeSale() {
    async::startDetached(_saveTransaction(),
                         [](std::exception_ptr e) { log("SALE SAVE ERROR: " + errorText(e)); });
}

// Price, names and branch come from the copies the caller holds, so the three paths build the same
// record. The total is taken as given and must belong to the same product and quantity, which
// holds because _saveTransaction() computes it from the product it passes on.
BusinessTransaction TransactionsScreen::buildSale(const Customer& customer, const Product& product,
                                                  int64_t quantity, const DateTime& saleDate,
                                                  const std::string& saleId, double total) const {
    return BusinessTransaction(BusinessTransaction::Fields{
        .id = saleId,
        .customerId = customer.id(),
        .customerName = customer.name(),
        .productId = product.id(),
        .productName = product.name(),
        .quantity = quantity,
        .unitPrice = product.sellingPrice(),
        .totalAmount = total,
        .date = saleDate,
        .branchId = product.branchId(),
    });
}

// Returns a copy, so the result stays usable if the list changes during a later co_await.
std::optional<Product> TransactionsScreen::findProduct(const std::string& id) const {
    for (const Product& p : _products) {
        if (p.id() == id)
            return p;
    }
    return std::nullopt;
}

// Call this only once the sale is stored, as nothing here can be taken back. The product must
// already carry the reduced stock: no subtraction happens here. The signals come last, so a slot
// that reads the screen finds list, sales and selection in agreement.
void TransactionsScreen::applySale(const Product& product, const BusinessTransaction& sale) {
    for (Product& p : _products) {
        if (p.id() == product.id())
            p = product;
    }
    // A list that the offline copy still reads stays as it is; the screen goes on with its own.
    if (_transactions.use_count() > 1)
        _transactions = std::make_shared<std::vector<BusinessTransaction>>(*_transactions);
    _transactions->insert(_transactions->begin(), sale);
    // The selection is a separate copy. Left alone, it would make the next sale's stock check
    // compare against the stock from before this one.
    _selectedProduct = product;
    emit listsChanged();
    emit selectionChanged();
    emit totalChanged();
    emit transactionsChanged();
}

// The first check that fails shows its message and ends the save before an id is drawn or a record
// is written. QCoro runs a task at once up to its first suspension, so the checks and the copies
// made after them see one unchanged state of the form.
QCoro::Task<void> TransactionsScreen::_saveTransaction() {
    QPointer<TransactionsScreen> self(this);
    if (_paymentType == kCredit && !_dueDate) {
        _showMessage(kNeedDueDate);
        co_return;
    }
    if (!_selectedCustomer) {
        _showMessage(kNeedCustomer);
        co_return;
    }
    if (!_selectedProduct) {
        _showMessage(kNeedProduct);
        co_return;
    }
    // Text such as "2.5" gives no number, while "0" and "-3" do parse and fail the second test;
    // all of them get the same message.
    const auto quantity = salesdetail::wholeNumber(_quantityText);
    if (!quantity || *quantity < 1) {
        _showMessage(kInvalidQuantity);
        co_return;
    }
    // Selling the last piece is allowed: with 5 in stock a quantity of 5 passes and 6 is refused.
    // The figure is the screen's own copy, which may lag behind the store.
    if (_selectedProduct->stockQuantity() < *quantity) {
        _showMessage(kNotEnoughStock + QString::number(_selectedProduct->stockQuantity()));
        co_return;
    }

    // Id, date, total, customer and product are fixed here and handed down by value, because the
    // form can change while a path waits for the store.
    std::string saleId = nextSaleId();
    DateTime saleDate = DateTime::now().toLocal();
    const double total = static_cast<double>(*quantity) * _selectedProduct->sellingPrice();
    Customer customer = *_selectedCustomer;
    Product product = *_selectedProduct;
    // Read once, so the credit check and the choice between the cash paths cannot disagree if the
    // connection changes.
    const bool online = ConnectivityService::instance().isOnline();

    // Credit has no pending form: without a connection the sale is refused instead of being kept
    // for later.
    if (_paymentType == kCredit) {
        if (!online) {
            _showMessage(kCreditNeedsOnline);
            co_return;
        }
        auto saving =
            _saveOnlineCreditSale(std::move(customer), _dueDate, std::move(product), *quantity,
                                  std::move(saleDate), total, std::move(saleId));
        co_await saving;
    } else if (online) {
        auto saving = _saveOnlineSale(std::move(customer), std::move(product), *quantity,
                                      std::move(saleDate), std::move(saleId), total);
        co_await saving;
    } else {
        auto saving = _saveOfflineSale(std::move(customer), std::move(product), *quantity,
                                       std::move(saleDate), std::move(saleId), total);
        co_await saving;
    }
}

// The screen changes only from what recordOnlineSale() returns. If the screen is destroyed during
// the wait, the outcome is still logged, but no member is touched.
QCoro::Task<void> TransactionsScreen::_saveOnlineSale(Customer customer, Product product,
                                                      int64_t quantity, DateTime saleDate,
                                                      std::string saleId, double total) {
    QPointer<TransactionsScreen> self(this);
    // This local reference keeps the service alive across the wait, even when the screen and its
    // member are gone.
    std::shared_ptr<DatabaseService> service = _databaseService;

    // The number is drawn inside the sale's own transaction: no number, no sale, and a sale
    // that fails uses no number. The sale and its activity record read the profile once.
    BusinessTransaction sale = buildSale(customer, product, quantity, saleDate, saleId, total);
    // Tested before the first wait, so a product that has left the screen's list is refused with
    // nothing stored.
    if (self && !findProduct(product.id())) {
        _showMessage(kProductNotFound);
        co_return;
    }

    gates::logBlock({"SALE SAVE: RECORDING SALE", "PRODUCT ID: " + product.id(),
                     "PRODUCT NAME: " + product.name(), "PRODUCT BRANCH ID: " + product.branchId(),
                     "TRANSACTION ID: " + sale.id()},
                    42);
    DatabaseService::OnlineSale written;
    std::exception_ptr failure;
    bool numberFailed = false;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        // The scope has to outlive the await below to have its effect; the end of the try block
        // releases it, on success and on a throw alike.
        const auto profileScope = service->profileScope();
        auto recording = service->recordOnlineSale(customer.phone(), sale);
        written = co_await recording;
    } catch (const InvoiceNumberError& e) {
        // The cause is kept instead of the wrapper, so log and message show the underlying error;
        // the flag picks the prefix that says which step failed.
        failure = e.cause();
        numberFailed = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log((numberFailed ? "INVOICE NUMBER ERROR: " : "SALE SAVE ERROR: ") + errorText(failure));
        if (self)
            _showMessage(text(numberFailed ? kInvoiceNumberError : kSaveError, failure));
        co_return;
    }
    const std::string& invoiceNumber = written.invoiceNumber;
    log("INVOICE NUMBER: " + invoiceNumber);
    log("SALE SAVE SUCCESS");
    if (!self)
        co_return;
    // The stock as the store holds it now, other tills' sales included.
    applySale(written.product, sale);
    // Reset only after success, so a failed sale leaves the typed quantity in place for another
    // try.
    setQuantityText(QStringLiteral("1"));
    _showMessage(QString::fromStdString(kSaleSaved + invoiceNumber));
}

// Stores the sale as pending, then lowers the stock on the screen by its own reckoning. No invoice
// number is drawn on this path, so the success message carries none.
QCoro::Task<void> TransactionsScreen::_saveOfflineSale(Customer customer, Product product,
                                                       int64_t quantity, DateTime saleDate,
                                                       std::string saleId, double total) {
    QPointer<TransactionsScreen> self(this);
    // Both are copied before the first co_await, because the screen may be gone afterwards; up to
    // the check of self that follows the store call, the work runs on locals.
    const std::string userId = currentUserId();
    const std::string profileCompanyId = m_profileCompanyId;
    BusinessTransaction sale = buildSale(customer, product, quantity, saleDate, saleId, total);

    std::string companyId;
    if (!userId.empty()) {
        auto snapshotRead = ProductOfflineCacheService::instance().load(userId);
        const auto snapshot = co_await snapshotRead;
        if (snapshot) {
            // The cached company id wins over the profile's. A null or blank one leaves companyId
            // empty, which selects the profile's value below.
            const cloud::Value& stored = snapshot->get("companyId");
            if (!stored.isNull())
                companyId =
                    QString::fromStdString(fields::textForm(stored)).trimmed().toStdString();
        }
    }
    if (companyId.empty())
        companyId = profileCompanyId;
    // The replay passes over a pending sale without a company for ever: refuse it now.
    if (companyId.empty()) {
        log("OFFLINE SALE REFUSED: NO COMPANY ID");
        if (self)
            _showMessage(kOfflineNoCompany);
        co_return;
    }

    std::exception_ptr failure;
    try {
        cloud::Map data = PendingOfflineSale::saleData(sale, customer.phone());
        // Without a signed-in user the owner stays unset, which is distinct from an owner with an
        // empty id.
        std::optional<std::string> owner;
        if (!userId.empty())
            owner = userId;
        auto adding = OfflineSaleService::instance().addPendingSale(companyId, std::move(data),
                                                                    std::move(owner));
        co_await adding;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log("OFFLINE SALE ERROR: " + errorText(failure));
        if (self)
            _showMessage(text(kOfflineSaveError, failure));
        co_return;
    }
    if (!self)
        co_return;
    const auto listed = findProduct(product.id());
    if (!listed)
        co_return;

    // The stock is taken from the list as it is now, not from the copy made before the waits. If
    // that copy said 10 and the list says 8 by now, selling 3 leaves 5.
    applySale(withStock(*listed, listed->stockQuantity() - quantity), sale);
    setQuantityText(QStringLiteral("1"));
    if (!userId.empty()) {
        // This must follow applySale(), so that the caches receive the new stock and the new sale.
        // The product list is passed as a copy and may change on the screen meanwhile.
        auto following = followInCaches(_products, sharedTransactions(), userId, "OFFLINE SALE");
        co_await following;
    }
    if (self)
        _showMessage(kOfflineSaved);
}

// The store call returns just the invoice number, so the new stock is reckoned from the listed
// product, as in the offline path.
QCoro::Task<void> TransactionsScreen::_saveOnlineCreditSale(Customer customer,
                                                            std::optional<DateTime> dueDate,
                                                            Product product, int64_t quantity,
                                                            DateTime saleDate, double total,
                                                            std::string saleId) {
    QPointer<TransactionsScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::string userId = currentUserId();
    BusinessTransaction sale = buildSale(customer, product, quantity, saleDate, saleId, total);

    std::exception_ptr failure;
    // Declared outside the try, so it lasts until the coroutine ends, the cache update included.
    DatabaseService::ProfileScope profileScope;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        // The sale and its activity record read the profile once.
        profileScope = service->profileScope();
        auto saving = service->saveCreditSaleAndLog(customer.phone(), dueDate, sale);
        const std::string invoiceNumber = co_await saving;
        if (!self)
            co_return;
        const auto listed = findProduct(product.id());
        // The sale is already stored at this point, so a message of its own is shown instead of
        // the error text.
        if (!listed) {
            _showMessage(kCreditNotRefreshed);
            co_return;
        }
        applySale(withStock(*listed, listed->stockQuantity() - quantity), sale);
        setQuantityText(QStringLiteral("1"));
        if (!userId.empty()) {
            auto following = followInCaches(_products, sharedTransactions(), userId, "CREDIT SALE");
            co_await following;
        }
        if (self)
            _showMessage(QString::fromStdString(kCreditSaved + invoiceNumber));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log("CREDIT SALE ERROR: " + errorText(failure));
        if (self)
            _showMessage(text(kCreditError, failure));
    }
}

}  // namespace ostrel
