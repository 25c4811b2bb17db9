// TransactionsScreen: its state, the new-sale card's inputs and the loading of its lists
#include "ui/screen_support.h"
// (online, or from the page caches while offline). The saves are in
// transactions_screen_save.cpp.
#include "transactions_screen.h"

#include <QDateTime>
#include <QPointer>
#include <QTime>

#include <algorithm>
#include <exception>

#include <async/async.h>

#include "models/formatting.h"
#include "services/connectivity_service.h"
#include "services/database/database_service.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/product_offline_cache_service.h"
#include "services/offline/transaction_offline_cache_service.h"
#include "services/service_error.h"
#include "transactions_screen_detail.h"
#include "ui/gate_support.h"
#include "ui/transient_messages.h"

namespace ostrel {

namespace {

using gates::log;

// Records of one cached list, entries that are not maps skipped; none when one of them does
// not convert, so that a damaged snapshot counts as no snapshot at all.
template <typename Record>
std::optional<std::vector<Record>> recordsOf(const cloud::Value& list, const char* what) {
    // The list is all or nothing for records: with entries [map, text, map] the text is passed
    // over and two records come back, but if the second map throws, the first record is given up
    // too and the caller gets nullopt.
    std::vector<Record> records;
    for (const cloud::Value& entry : list.asArray()) {
        if (!entry.isMap())
            continue;
        try {
            records.push_back(Record::fromMap(entry.asMap()));
        } catch (const std::exception& e) {
            log(std::string("TRANSACTION PAGE CACHE UNUSABLE: a cached ") + what +
                " does not convert: " + e.what());
            return std::nullopt;
        }
    }
    return records;
}

}  // namespace

namespace salesdetail {

// Surrounding blanks are dropped, then only ASCII digits with an optional leading sign get
// through: " 12 " gives 12 and "+5" gives 5, while "1.5", "1 000", "12a" and blank text give
// nullopt. Zero and negative numbers are whole numbers here, so a caller that needs a positive
// quantity must test for that itself.
std::optional<int64_t> wholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // A sign counts only in first place and only with something after it, so "-" alone falls
        // to the digit test and is refused, as is "5-".
        const bool sign = i == 0 && (c == u'-' || c == u'+') && trimmed.size() > 1;
        if (!sign && !(c >= u'0' && c <= u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // The characters are known to be good by now, so what fails here is the range:
    // 9223372036854775808, one above the 64-bit maximum, gives nullopt rather than a wrapped
    // number.
    if (!ok)
        return std::nullopt;
    return static_cast<int64_t>(value);
}

}  // namespace salesdetail

TransactionsScreen::TransactionsScreen(QObject* parent) : QObject(parent) {
    // The service must be set before the load starts, because _loadData takes its own copy of the
    // pointer and reads the user id from it in its first lines.
    _databaseService = makeScreenDatabaseService("TRANSACTIONS");
    async::startDetached(_loadData());
}

TransactionsScreen::~TransactionsScreen() = default;

// An empty string stands for both no service and nobody signed in. The loads take it to mean that
// there is no user whose cache could be read or written.
std::string TransactionsScreen::currentUserId() const {
    if (!_databaseService)
        return {};
    const auto user = _databaseService->auth().currentUser();
    return user ? user->uid() : std::string();
}

// ---- Inputs of the card ---------------------------------------------------------------

std::vector<const Product*> TransactionsScreen::productsInStock() const {
    // The pointers lead into _products and dangle as soon as that vector is replaced, so the list
    // is built afresh for each use and must not be kept across a co_await or a setProducts call.
    std::vector<const Product*> list;
    for (const Product& p : _products) {
        if (p.stockQuantity() > 0)
            list.push_back(&p);
    }
    return list;
}

QStringList TransactionsScreen::customerNames() const {
    QStringList names;
    for (const Customer& c : _customers)
        names.append(QString::fromStdString(c.name()));
    return names;
}

QStringList TransactionsScreen::productLabels() const {
    QStringList labels;
    // Built from the same filtered list that selectProduct and selectedProductIndex use, so a
    // label's position means the same product in all three.
    for (const Product* p : productsInStock()) {
        labels.append(QString::fromStdString(p->name()) +
                      " (Stock: " + QString::number(p->stockQuantity()) + ")");
    }
    return labels;
}

int TransactionsScreen::selectedCustomerIndex() const {
    if (!_selectedCustomer)
        return -1;
    // Matched by id because the selection is a copy, whose other fields may differ from the list's
    // entry after a reload.
    for (size_t i = 0; i < _customers.size(); ++i) {
        if (_customers[i].id() == _selectedCustomer->id())
            return static_cast<int>(i);
    }
    return -1;
}

int TransactionsScreen::selectedProductIndex() const {
    if (!_selectedProduct)
        return -1;
    // The position is counted among products in stock, not in _products. A selected product whose
    // stock fell to 0 is not found and gives -1, though selectedProductText still names it.
    const auto list = productsInStock();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->id() == _selectedProduct->id())
            return static_cast<int>(i);
    }
    return -1;
}

QString TransactionsScreen::selectedCustomerText() const {
    return _selectedCustomer ? QString::fromStdString(_selectedCustomer->name()) : QString();
}

QString TransactionsScreen::selectedProductText() const {
    if (!_selectedProduct)
        return {};
    return QString::fromStdString(_selectedProduct->name()) +
           " (Stock: " + QString::number(_selectedProduct->stockQuantity()) + ")";
}

void TransactionsScreen::selectCustomer(int index) {
    if (index < 0 || index >= static_cast<int>(_customers.size()))
        return;
    // A copy, so the choice outlives a replacement of _customers.
    _selectedCustomer = _customers[static_cast<size_t>(index)];
    emit selectionChanged();
}

void TransactionsScreen::selectProduct(int index) {
    // The index refers to the drop-down's entries: with stocks 4, 0 and 2, index 1 is the third
    // product of _products. The entry is copied out below, since the pointers are good only while
    // the list stands.
    const auto list = productsInStock();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    _selectedProduct = *list[static_cast<size_t>(index)];
    emit selectionChanged();
    // The total depends on the product's selling price as well as on the quantity, so it is
    // announced from both setters.
    emit totalChanged();
}

void TransactionsScreen::setQuantityText(const QString& text) {
    if (text == _quantityText)
        return;
    // The text is stored as typed, valid or not; totalAmount parses it on each call, so half-typed
    // input is not lost.
    _quantityText = text;
    emit quantityTextChanged();
    emit totalChanged();
}

void TransactionsScreen::setPaymentType(const QString& type) {
    // Anything outside paymentTypes is ignored without a signal, so _paymentType always holds one
    // of the three constants that isCredit compares with.
    if (type == _paymentType || !paymentTypes().contains(type))
        return;
    _paymentType = type;
    emit paymentTypeChanged();
}

QStringList TransactionsScreen::paymentTypes() const {
    return {kCash, kTransfer, kCredit};
}

void TransactionsScreen::setDueDate(const QDate& date) {
    if (!date.isValid())
        return;
    // The day is stored as its local midnight. Qt counts in milliseconds and DateTime in
    // microseconds, hence the factor of 1000.
    const QDateTime midnight(date, QTime(0, 0));
    _dueDate = DateTime::fromMicrosecondsSinceEpoch(midnight.toMSecsSinceEpoch() * 1000,
                                                    DateTime::Kind::Local);
    emit dueDateChanged();
}

QString TransactionsScreen::dueDateText() const {
    return _dueDate ? _formatDate(*_dueDate) : QString(kSelectDueDate);
}

QDate TransactionsScreen::dueDatePickerStart() const {
    // Converted to local time before the day is taken, because the same instant can fall on
    // another date in another time zone.
    return _dueDate ? _dueDate->toLocal().toQDateTime().date() : QDate::currentDate();
}

QDate TransactionsScreen::dueDateFirst() {
    return QDate::currentDate();
}

QDate TransactionsScreen::dueDateLast() {
    // The limit is 1 January ten years on, not ten years from today: on any day of 2025 it is 1
    // January 2035.
    return QDate(QDate::currentDate().year() + 10, 1, 1);
}

double TransactionsScreen::totalAmount() const {
    if (!_selectedProduct)
        return 0.0;
    // Text that is not a whole number counts as 0 instead of failing: a price of 250 with "3"
    // gives 750, with "3x" it gives 0.
    const auto quantity = salesdetail::wholeNumber(_quantityText);
    return _selectedProduct->sellingPrice() * static_cast<double>(quantity.value_or(0));
}

QString TransactionsScreen::totalAmountText() const {
    return QString::fromStdString(formatNaira(totalAmount()));
}

void TransactionsScreen::setSearchQuery(const QString& text) {
    if (text == _searchQuery)
        return;
    _searchQuery = text;
    emit searchQueryChanged();
}

void TransactionsScreen::setTransactions(std::vector<BusinessTransaction> transactions) {
    // The pointer is swapped and the old vector left untouched, because a cache write may still be
    // reading it through sharedTransactions.
    _transactions = std::make_shared<std::vector<BusinessTransaction>>(std::move(transactions));
    emit transactionsChanged();
}

void TransactionsScreen::setProducts(std::vector<Product> products) {
    _products = std::move(products);
    // The chosen product follows the list, so its shown stock and the stock check stay current
    // (a sale deleted in the history returns stock to it).
    if (_selectedProduct) {
        // If the id is no longer in the list, the loop ends without a match and the selection
        // keeps its earlier copy.
        for (const auto& product : _products) {
            if (product.id() == _selectedProduct->id()) {
                _selectedProduct = product;
                break;
            }
        }
    }
    // Sent only after both the list and the selection are updated, so a slot reading either sees
    // them agree. The labels, the selected index and text, and the total all derive from what
    // changed.
    emit listsChanged();
    emit selectionChanged();
    emit totalChanged();
}

void TransactionsScreen::_showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

QString TransactionsScreen::_formatDate(const DateTime& date) {
    return date.toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// ---- Loading --------------------------------------------------------------------------

QCoro::Task<void> TransactionsScreen::_loadData() {
    // The screen can be destroyed while a read is suspended. The guard then turns null and is
    // tested before members are used again; the service pointer and user id are taken as locals up
    // front so that the reads can finish without the screen.
    QPointer<TransactionsScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::string userId = currentUserId();

    // Offline, a usable page cache ends the load here. If it is unusable or throws, control falls
    // through to the store reads, whose failure handling can still show the cached sales alone.
    if (!ConnectivityService::instance().isOnline()) {
        bool fromCache = false;
        try {
            auto reading = _loadTransactionPageFromCache();
            fromCache = co_await reading;
        } catch (...) {
            log("TRANSACTION PAGE CACHE ERROR: " + errorText(std::current_exception()));
        }
        if (!self || fromCache)
            co_return;
    }

    std::exception_ptr failure;
    try {
        // A missing service is thrown like a failed read, so both reach the same fallback below.
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        // One after the other, over one read of the profile.
        const auto profileScope = service->profileScope();
        // One tally goes to all three reads, so the count published later covers customers,
        // products and sales together.
        const DatabaseService::UnreadableTally tally;
        auto customersRead = service->getCustomers(tally);
        auto customers = co_await customersRead;
        auto productsRead = service->getProducts(tally);
        auto products = co_await productsRead;
        auto salesRead = service->getCompanyTransactions(tally);
        auto sales = co_await salesRead;

        // Kept for offline sales whose product snapshot names no company.
        std::string companyId;
        // A failed profile read is caught on its own: it costs only the company id, not the three
        // lists already read.
        try {
            auto profileRead = service->_getCurrentUserProfile();
            const cloud::Map profile = co_await profileRead;
            companyId = DatabaseService::companyIdOf(profile);
        } catch (...) {
            log("TRANSACTIONS: PROFILE READ FAILED: " + errorText(std::current_exception()));
        }

        if (!self) {
            // Closed meanwhile: the offline copy is still kept.
            if (!userId.empty()) {
                // The local list is passed here because the screen's members, sharedTransactions
                // among them, are gone.
                auto caching =
                    TransactionOfflineCacheService::instance().saveTransactions(sales, userId);
                co_await caching;
            }
            co_return;
        }
        // An empty id does not overwrite one found by an earlier load.
        if (!companyId.empty())
            m_profileCompanyId = companyId;
        // All lists and the loading flag are set before the first signal, so a slot that reads
        // several of them never meets a half-loaded page.
        _customers = std::move(customers);
        _products = std::move(products);
        _transactions = std::make_shared<std::vector<BusinessTransaction>>(std::move(sales));
        _isLoading = false;
        setUnreadableCount(tally.count());
        emit listsChanged();
        emit selectionChanged();
        emit transactionsChanged();
        emit loadingChanged();
        // The offline copy is written once the list shows.
        if (!userId.empty() && self) {
            // Without this inner try, a failed cache write would reach the outer catch, and the
            // fallback there would put older cached sales over the ones just read.
            try {
                auto caching =
                    TransactionOfflineCacheService::instance().saveSharedTransactions(
                        sharedTransactions(), userId);
                co_await caching;
            } catch (...) {
                // The lists read from the store stay; the failed copy is still said.
                const std::string error = errorText(std::current_exception());
                log("TRANSACTION CACHE WRITE FAILED: " + error);
                if (self)
                    _showMessage(QString::fromStdString(kLoadError + error));
            }
        }
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // cache is read after the block.
        failure = std::current_exception();
    }

    log("TRANSACTIONS LOAD ERROR: " + errorText(failure));
    // This fallback restores the sales only; customers and products stay as they were.
    if (!userId.empty()) {
        auto cacheRead = TransactionOfflineCacheService::instance().loadTransactions(userId);
        auto cached = co_await cacheRead;
        if (!self)
            co_return;
        if (cached) {
            _transactions =
                std::make_shared<std::vector<BusinessTransaction>>(std::move(*cached));
            _isLoading = false;
            emit transactionsChanged();
            emit loadingChanged();
            _showMessage(kShowingSaved);
            co_return;
        }
        log("TRANSACTION CACHE: " + cached.problem());
    }
    // Covers the path without a user id, where nothing has tested the guard since the store reads
    // failed.
    if (!self)
        co_return;
    // Loading ends on failure too, otherwise whoever waits for isLoading to clear would wait
    // forever.
    _isLoading = false;
    emit loadingChanged();
    _showMessage(QString::fromStdString(kLoadError + errorText(failure)));
}

QCoro::Task<bool> TransactionsScreen::_loadTransactionPageFromCache() {
    QPointer<TransactionsScreen> self(this);
    const std::string userId = currentUserId();
    if (userId.empty())
        co_return false;

    auto customerRead = CustomerOfflineCacheService::instance().load(userId);
    const auto customerSnapshot = co_await customerRead;
    auto productRead = ProductOfflineCacheService::instance().load(userId);
    const auto productSnapshot = co_await productRead;
    auto salesRead = TransactionOfflineCacheService::instance().loadTransactions(userId);
    auto cachedSales = co_await salesRead;

    // Customers and products are both required for the page to count as loaded from the cache; the
    // sales are judged separately further down.
    if (!customerSnapshot || !productSnapshot) {
        log("TRANSACTION PAGE CACHE: " +
            (!customerSnapshot ? customerSnapshot.problem() : productSnapshot.problem()));
        co_return false;
    }
    const cloud::Value& customerList = customerSnapshot->get("customers");
    const cloud::Value& productList = productSnapshot->get("products");
    if (!customerList.isArray() || !productList.isArray())
        co_return false;
    // Both lists are converted into locals first, so a record that does not convert leaves the
    // screen's present lists alone.
    auto customers = recordsOf<Customer>(customerList, "customer");
    auto products = recordsOf<Product>(productList, "product");
    if (!customers || !products)
        co_return false;
    // Missing cached sales are only logged: the page still opens, with an empty sales list, and
    // the result is still true.
    if (!cachedSales)
        log("TRANSACTION CACHE: " + cachedSales.problem());

    if (self) {
        _customers = std::move(*customers);
        _products = std::move(*products);
        _transactions = std::make_shared<std::vector<BusinessTransaction>>(
            cachedSales ? std::move(*cachedSales) : std::vector<BusinessTransaction>{});
        _isLoading = false;
        emit listsChanged();
        emit selectionChanged();
        emit transactionsChanged();
        emit loadingChanged();
    }
    // True says that the cache was usable, even if the screen closed meanwhile and nothing was
    // assigned; _loadData stops in either case.
    co_return true;
}

}  // namespace ostrel
