/*
 * Keeps a searchable list of recorded sales for a view, with a details panel, an invoice request
 * and a deletion that has to be confirmed. Sales, products and customers come from a linked sales
 * page when one is set, and otherwise from lists this object loads itself. A change of list or
 * query goes through refreshRows, which works out m_shown, the positions of the matching sales,
 * and hands row keys to the model. Rows and actions find their sale through shownSale, so m_shown
 * has to fit the current list. The coroutines hold a QPointer to the screen and check it after
 * waiting, before they touch its members.
 */
#include "sales_history_screen.h"
#include "services/diagnostics.h"
#include "ui/screen_support.h"

#include <QDebug>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

#include <async/async.h>
#include <cloud/exception.h>

#include "models/field_rules.h"
#include "models/formatting.h"
#include "models/invoice.h"
#include "services/connectivity_service.h"
#include "services/database/database_service.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/product_offline_cache_service.h"
#include "services/offline/transaction_offline_cache_service.h"
#include "services/service_error.h"
#include "transactions_screen.h"
#include "ui/transient_messages.h"

namespace ostrel {

namespace {

QString naira(double amount) {
    return QString::fromStdString(formatNaira(amount));
}

// Lower case, as QString::toLower gives it, in UTF-8: half the memory of the QString over a long
// history, and a substring of UTF-8 texts is a substring of their characters.
std::string lowered(std::string text) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as less than 0x80. One such byte sends the whole text through QString, because the loop
    // below changes A to Z only.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return QString::fromStdString(text).toLower().toStdString();
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The sale as one lower-case text of its stored values, in the stored field order.
std::string searchText(const BusinessTransaction& sale) {
    // Every value in the sale's map can be found, whether or not the row shows it. The space keeps
    // neighbours apart: "Rice" followed by "2" becomes "rice 2", so a search for "rice2" does not
    // match, while one for "rice 2" does.
    std::string joined;
    bool first = true;
    for (const auto& [key, value] : sale.toMap()) {
        (void)key;
        if (!first)
            joined += ' ';
        joined += fields::textForm(value);
        first = false;
    }
    return lowered(std::move(joined));
}

}  // namespace

SalesHistoryScreen::SalesHistoryScreen(QObject* parent)
    : QObject(parent),
      m_rows(new RowListModel([this](int row) { return rowOf(*shownSale(row)); }, this)) {
    // The load is put off until control returns to the event loop, so that m_salesScreen can be
    // set first; with a linked page nothing is loaded here. Since this object is the timer's
    // context, the call is dropped if the object is destroyed before then.
    _databaseService = makeScreenDatabaseService("SALES HISTORY");
    // A view sets its sales page right after creating this object.
    QTimer::singleShot(0, this, [this] {
        if (!m_salesScreen)
            async::startDetached(_loadData());
    });
}

// Unlike the other constructor, this one starts no load, so the caller decides when data arrives.
SalesHistoryScreen::SalesHistoryScreen(std::shared_ptr<DatabaseService> service, QObject* parent)
    : QObject(parent),
      _databaseService(std::move(service)),
      m_rows(new RowListModel([this](int row) { return rowOf(*shownSale(row)); }, this)) {}

SalesHistoryScreen::~SalesHistoryScreen() = default;

void SalesHistoryScreen::_showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

void SalesHistoryScreen::setLoading(bool loading) {
    if (_isLoading == loading)
        return;
    _isLoading = loading;
    emit loadingChanged();
}

void SalesHistoryScreen::setTransactions(std::vector<BusinessTransaction> transactions) {
    if (m_salesScreen) {
        m_salesScreen->setTransactions(std::move(transactions));  // comes back through follow
        return;
    }
    _transactions = std::move(transactions);
    // The rows are rebuilt before the signal, so a listener that reads them in response sees the
    // new list.
    refreshRows(true);
    emit transactionsChanged();
}

void SalesHistoryScreen::setProducts(std::vector<Product> products) {
    // With a linked page its product list is the one products() returns, so the change has to go
    // there; writing _products would have no visible effect.
    if (m_salesScreen) {
        m_salesScreen->setProducts(std::move(products));
        return;
    }
    _products = std::move(products);
}

void SalesHistoryScreen::setSalesScreen(TransactionsScreen* screen) {
    if (m_salesScreen == screen)
        return;
    // The old page is cut off before the new one is connected; otherwise its signals would go on
    // refreshing this screen.
    if (m_salesScreen)
        disconnect(m_salesScreen, nullptr, this, nullptr);
    m_salesScreen = screen;
    if (screen) {
        connect(screen, &TransactionsScreen::transactionsChanged, this,
                &SalesHistoryScreen::followSalesScreen);
        connect(screen, &TransactionsScreen::loadingChanged, this,
                [this] { setLoading(m_salesScreen->isLoading()); });
        connect(screen, &TransactionsScreen::unreadableCountChanged, this,
                [this] { setUnreadableCount(m_salesScreen->unreadableCount()); });
        // Signals report only later changes, so the page's present state is copied once by hand.
        setLoading(screen->isLoading());
        setUnreadableCount(screen->unreadableCount());
    }
    // This also runs when the page is set to null: transactions() then returns this object's own
    // list again, and m_shown must be worked out anew for it.
    followSalesScreen();
    emit salesScreenChanged();
}

void SalesHistoryScreen::followSalesScreen() {
    refreshRows(true);
    emit transactionsChanged();
}

const std::vector<BusinessTransaction>& SalesHistoryScreen::transactions() const {
    return m_salesScreen ? m_salesScreen->transactions() : _transactions;
}

const std::vector<Product>& SalesHistoryScreen::products() const {
    return m_salesScreen ? m_salesScreen->products() : _products;
}

const std::vector<Customer>& SalesHistoryScreen::customers() const {
    return m_salesScreen ? m_salesScreen->customers() : _customers;
}

std::optional<std::string> SalesHistoryScreen::currentUserId() const {
    if (!_databaseService)
        return std::nullopt;
    auto user = _databaseService->auth().currentUser();
    // An empty uid counts as signed out, so no cache is read or written under an empty account
    // key.
    if (!user || user->uid().empty())
        return std::nullopt;
    return user->uid();
}

void SalesHistoryScreen::setSearchQuery(const QString& query) {
    if (_searchQuery == query)
        return;
    _searchQuery = query;
    refreshRows(false);
    emit searchQueryChanged();
}

// ---- Search and presentation ----

bool SalesHistoryScreen::matches(const BusinessTransaction& sale, const QString& query) {
    // Applies the same test as refreshRows to a single sale, but builds the search text anew on
    // each call. A blank query matches every sale.
    const QString needle = query.trimmed().toLower();
    return needle.isEmpty() || searchText(sale).find(needle.toStdString()) != std::string::npos;
}

std::vector<BusinessTransaction> SalesHistoryScreen::_filteredTransactions() const {
    std::vector<BusinessTransaction> result;
    result.reserve(m_shown.size());
    for (size_t at : m_shown)
        result.push_back(transactions()[at]);
    return result;
}

// The pointer leads into the current list and is good only until that list is replaced. The
// actions below therefore copy the sale before they keep it or start a coroutine with it.
const BusinessTransaction* SalesHistoryScreen::shownSale(int position) const {
    if (position < 0 || position >= static_cast<int>(m_shown.size()))
        return nullptr;
    const size_t at = m_shown[static_cast<size_t>(position)];
    // The second bound covers a list that has become shorter than the positions held in m_shown.
    return at < transactions().size() ? &transactions()[at] : nullptr;
}

// Pass true whenever the list itself may differ: the cached search texts and the old m_shown are
// tied to positions in the previous list. Pass false when only the query changed.
void SalesHistoryScreen::refreshRows(bool salesChanged) {
    const auto& sales = transactions();
    if (salesChanged)
        m_searchTexts.clear();
    const QString needle = _searchQuery.trimmed().toLower();
    // Typing on narrows the rows already shown; anything else filters the whole list.
    const bool narrowing =
        !salesChanged && !needle.isEmpty() && needle.contains(m_shownNeedle);
    std::vector<size_t> shown;
    if (needle.isEmpty()) {
        shown.resize(sales.size());
        for (size_t i = 0; i < sales.size(); ++i)
            shown[i] = i;
    } else {
        const std::string needleText = needle.toStdString();
        // The lower-case texts are built on the first real search and reused while the user types.
        // They line up with sales by index, which is why a changed list clears them above.
        if (m_searchTexts.size() != sales.size()) {
            m_searchTexts.clear();
            m_searchTexts.reserve(sales.size());
            for (const auto& sale : sales)
                m_searchTexts.push_back(searchText(sale));
        }
        if (narrowing) {
            for (size_t at : m_shown) {
                if (m_searchTexts[at].find(needleText) != std::string::npos)
                    shown.push_back(at);
            }
        } else {
            for (size_t i = 0; i < sales.size(); ++i) {
                if (m_searchTexts[i].find(needleText) != std::string::npos)
                    shown.push_back(i);
            }
        }
    }
    // m_shown is replaced before the model gets its keys, because the model's row callback reads
    // through it.
    m_shown = std::move(shown);
    m_shownNeedle = needle;

    std::vector<RowListModel::Key> keys;
    keys.reserve(m_shown.size());
    for (size_t at : m_shown) {
        const auto& sale = sales[at];
        // The stamp hashes the fields that rowOf displays, so a sale that keeps its id but changes
        // in one of them gets a different key. A field added to rowOf belongs here too.
        size_t stamp = qHashMulti(0, QByteArrayView(sale.productName()),
                                  QByteArrayView(sale.customerName()), sale.quantity(),
                                  sale.unitPrice(), sale.totalAmount(),
                                  sale.date().microsecondsSinceEpoch());
        keys.push_back({sale.id(), stamp});
    }
    m_rows->setRows(std::move(keys));
}

QString SalesHistoryScreen::_formatDate(const DateTime& date) {
    // Hours run from 00 to 23 and both parts have two digits, as in 09:05.
    const QString time = date.toQDateTime().time().toString(QStringLiteral("HH:mm"));
    return QString::fromStdString(formatDate(date)) + ' ' + time;
}

QVariantMap SalesHistoryScreen::rowOf(const BusinessTransaction& sale) const {
        QVariantMap row;
        row["id"] = QString::fromStdString(sale.id());
        row["productName"] = QString::fromStdString(sale.productName());
        row["customerLine"] = "Customer: " + QString::fromStdString(sale.customerName());
        row["quantityLine"] = "Quantity: " + QString::number(sale.quantity()) +
                              "   Unit Price: " + naira(sale.unitPrice());
        row["dateText"] = _formatDate(sale.date());
        row["totalText"] = naira(sale.totalAmount());
        return row;
}

QVariantMap SalesHistoryScreen::details() const {
    QVariantMap map;
    if (!m_details)
        return map;
    // m_details is a copy taken when the details were opened, so the text stays the same if the
    // list is refreshed or the sale is removed meanwhile.
    const auto& sale = *m_details;
    map["productLine"] = "Product: " + QString::fromStdString(sale.productName());
    map["customerLine"] = "Customer: " + QString::fromStdString(sale.customerName());
    map["quantityLine"] = "Quantity: " + QString::number(sale.quantity());
    map["unitPriceLine"] = "Unit Price: " + naira(sale.unitPrice());
    map["totalLine"] = "Total: " + naira(sale.totalAmount());
    map["dateLine"] = "Date: " + _formatDate(sale.date());
    return map;
}

QString SalesHistoryScreen::deleteConfirmationText() const {
    if (!m_pendingDeletion)
        return {};
    return "Delete the sale of " + QString::number(m_pendingDeletion->quantity()) + ' ' +
           QString::fromStdString(m_pendingDeletion->productName()) +
           "?\n\nThe quantity sold will be returned to stock.";
}

// ---- Loading ----

QCoro::Task<bool> SalesHistoryScreen::_loadTransactionPageFromCache() {
    // Returns true when the caller has nothing left to do, which includes a screen that is gone or
    // now follows a sales page. False sends _loadData on to the database service.
    QPointer<SalesHistoryScreen> self(this);
    const auto uid = currentUserId();
    if (!uid)
        co_return false;
    try {
        auto customersRead = CustomerOfflineCacheService::instance().loadPage(*uid);
        auto customers = co_await std::move(customersRead);
        auto productsRead = ProductOfflineCacheService::instance().loadPage(*uid);
        auto products = co_await std::move(productsRead);
        auto salesRead = TransactionOfflineCacheService::instance().loadTransactions(*uid);
        auto sales = co_await std::move(salesRead);
        // Customers and products are both required. The log names one problem: that of the
        // customers if they failed, otherwise that of the products.
        if (!customers || !products) {
            log("SALES HISTORY CACHE UNUSABLE: " +
                (customers ? products.problem() : customers.problem()));
            co_return false;
        }
        // No cached sales is an empty history; a cached sale that does not convert makes the
        // snapshot unusable like a damaged page snapshot.
        if (!sales && sales.miss() != CacheMiss::NotStored &&
            sales.miss() != CacheMiss::OtherAccount) {
            log("SALES HISTORY CACHE UNUSABLE: " + sales.problem());
            co_return false;
        }
        if (!self || m_salesScreen)
            co_return true;
        // Customers and products are put in place before setTransactions, whose signal may make
        // listeners read all three lists.
        _customers = std::move(customers->customers);
        _products = std::move(products->products);
        setTransactions(sales ? std::move(*sales) : std::vector<BusinessTransaction>{});
        setLoading(false);
        co_return true;
    } catch (const std::exception& e) {
        log(std::string("SALES HISTORY CACHE READ FAILED: ") + e.what());
    }
    co_return false;
}

QCoro::Task<void> SalesHistoryScreen::_loadData() {
    QPointer<SalesHistoryScreen> self(this);
    // The coroutine's own shared pointer keeps the service alive while it waits, even if the
    // screen is destroyed.
    std::shared_ptr<DatabaseService> service = _databaseService;
    // Read once before any wait, so the sales are saved and looked up under the account that was
    // signed in when the load began.
    const auto uid = currentUserId();

    if (!ConnectivityService::instance().isOnline()) {
        auto fromCache = _loadTransactionPageFromCache();
        const bool loaded = co_await std::move(fromCache);
        // Offline without a usable cache is not the end: the load goes on to the service, and if
        // that fails too, the sales cache is tried by itself below.
        if (!self || loaded)
            co_return;
    }

    // C++ does not allow co_await inside a catch block, so the exception is kept here and the
    // cache is read after the handler has ended.
    std::exception_ptr failure;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        // The three reads share one tally, so the count shown afterwards covers customers,
        // products and sales together.
        const DatabaseService::UnreadableTally tally;
        auto customersRead = service->getCustomers(tally);
        auto customers = co_await std::move(customersRead);
        auto productsRead = service->getProducts(tally);
        auto products = co_await std::move(productsRead);
        auto salesRead = service->getCompanyTransactions(tally);
        auto sales = co_await std::move(salesRead);
        if (uid) {
            // This comes before the check of self, so the sales are cached even if the screen was
            // closed while they loaded.
            auto caching = TransactionOfflineCacheService::instance().saveTransactions(sales, *uid);
            co_await std::move(caching);
        }
        if (!self || m_salesScreen)
            co_return;
        _customers = std::move(customers);
        _products = std::move(products);
        setUnreadableCount(tally.count());
        setTransactions(std::move(sales));
        setLoading(false);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }

    std::optional<std::vector<BusinessTransaction>> cached;
    if (uid) {
        try {
            auto reading = TransactionOfflineCacheService::instance().loadTransactions(*uid);
            auto read = co_await std::move(reading);
            if (read)
                cached = std::move(*read);
            else
                log("SALES HISTORY CACHE UNUSABLE: " + read.problem());
        } catch (const std::exception& e) {
            log(std::string("SALES HISTORY CACHE READ FAILED: ") + e.what());
        }
    }
    if (!self || m_salesScreen)
        co_return;
    setLoading(false);
    if (cached) {
        // Cached sales are shown with a notice that the network is unavailable, whatever the
        // failure was; its own text appears only when there is no cache to show.
        setTransactions(std::move(*cached));
        _showMessage(kNetworkUnavailable);
    } else {
        _showMessage(kLoadError + QString::fromStdString(errorText(failure)));
    }
}

// ---- Actions ----

void SalesHistoryScreen::_showTransactionDetails(int position) {
    const BusinessTransaction* sale = shownSale(position);
    if (!sale)
        return;
    // A copy, because the pointer from shownSale does not survive a change of list.
    m_details = *sale;
    emit detailsChanged();
}

void SalesHistoryScreen::closeDetails() {
    if (!m_details)
        return;
    m_details.reset();
    emit detailsChanged();
}

void SalesHistoryScreen::_openInvoice(int position) {
    const BusinessTransaction* sale = shownSale(position);
    if (!sale)
        return;
    async::startDetached(openInvoice(*sale));
}

// The sale is taken by value, so it lives in the coroutine's frame and does not depend on the list
// during the wait.
QCoro::Task<void> SalesHistoryScreen::openInvoice(BusinessTransaction sale) {
    QPointer<SalesHistoryScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::optional<Invoice> invoice;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        auto reading = service->getInvoices();
        auto invoices = co_await std::move(reading);
        // An invoice belongs to a sale when it has the same id. Finding none is no failure: the
        // request is still sent, with the bare number "INV-".
        auto found = std::find_if(invoices.begin(), invoices.end(),
                                  [&](const Invoice& i) { return i.id() == sale.id(); });
        if (found != invoices.end())
            invoice = *found;
    } catch (...) {
        // Not shown on the screen: nothing opens.
        log("SALES HISTORY INVOICE READ FAILED: " + errorText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;

    // The name comes from the sale itself, while phone and email come from the customer list. A
    // customer who is not in that list leaves both empty.
    const auto customer =
        std::find_if(customers().begin(), customers().end(),
                     [&](const Customer& c) { return c.id() == sale.customerId(); });
    const bool known = customer != customers().end();
    QVariantMap props;
    props["invoiceNumber"] =
        QString::fromStdString(invoice ? invoice->invoiceNumber() : std::string("INV-"));
    props["customerName"] = QString::fromStdString(sale.customerName());
    props["customerPhone"] = known ? QString::fromStdString(customer->phone()) : QString();
    props["customerEmail"] = known ? QString::fromStdString(customer->email()) : QString();
    props["date"] = sale.date().toQDateTime();
    props["productName"] = QString::fromStdString(sale.productName());
    props["quantity"] = static_cast<qlonglong>(sale.quantity());
    props["unitPrice"] = sale.unitPrice();
    props["subtotal"] = sale.totalAmount();
    props["totalAmount"] = sale.totalAmount();
    emit invoiceRequested(props);
}

void SalesHistoryScreen::_deleteTransaction(int position) {
    const BusinessTransaction* sale = shownSale(position);
    if (!sale)
        return;
    // Nothing is deleted yet. The sale is held as a copy, so the question and a later confirmation
    // concern the same sale even if the rows move.
    m_pendingDeletion = *sale;
    emit deleteConfirmationChanged();
}

void SalesHistoryScreen::cancelDeletion() {
    if (!m_pendingDeletion)
        return;
    m_pendingDeletion.reset();
    emit deleteConfirmationChanged();
}

void SalesHistoryScreen::confirmDeletion() {
    if (!m_pendingDeletion)
        return;
    // The pending sale is taken out before the deletion starts, so a second confirmation finds
    // nothing and returns.
    BusinessTransaction sale = std::move(*m_pendingDeletion);
    m_pendingDeletion.reset();
    emit deleteConfirmationChanged();
    async::startDetached(deleteConfirmed(std::move(sale)));
}

QCoro::Task<void> SalesHistoryScreen::deleteConfirmed(BusinessTransaction sale) {
    QPointer<SalesHistoryScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;

    // The list may have changed since the question was asked, so the sale is looked up by id and
    // not by its old row.
    const auto at = std::find_if(transactions().begin(), transactions().end(),
                                 [&](const BusinessTransaction& t) { return t.id() == sale.id(); });
    if (at == transactions().end()) {
        _showMessage(kTransactionNotFound);
        co_return;
    }
    // The sale leaves the list before anything is stored; it comes back if nothing was.
    const auto position = static_cast<size_t>(at - transactions().begin());
    // Copied now, because setTransactions below replaces the list and the iterator is then no
    // longer valid. The position is kept so that the sale can return to its place.
    const BusinessTransaction removed = *at;
    {
        auto remaining = transactions();
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(position));
        setTransactions(std::move(remaining));
    }

    std::optional<Product> written;
    std::exception_ptr failure;
    bool goneFromStore = false;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        auto deleting = service->deleteSale(removed);
        written = co_await std::move(deleting);
    } catch (const ServiceError& e) {
        failure = std::current_exception();
        // The service reports a sale that is already deleted through this message. It then stays
        // out of the list, though the error is still shown.
        goneFromStore = e.message() == kTransactionNotFound;
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        log("SALES HISTORY DELETE FAILED: " + errorText(failure));
        if (!self)
            co_return;
        // The deletion is one transaction: nothing was written, so the sale is still stored
        // (unless it was deleted elsewhere) and is shown again where it stood.
        if (!goneFromStore) {
            // The list may have been reloaded during the wait and hold the sale again; inserting
            // it then would show it twice.
            const bool back = std::any_of(transactions().begin(), transactions().end(),
                                          [&](const auto& t) { return t.id() == removed.id(); });
            if (!back) {
                auto restored = transactions();
                // The list may also have become shorter. With a position of 5 and 3 sales left,
                // the sale goes in at 3, the end, and not past it.
                restored.insert(restored.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(position, restored.size())),
                                removed);
                setTransactions(std::move(restored));
            }
        }
        _showMessage(kDeleteError + QString::fromStdString(errorText(failure)));
        co_return;
    }

    // The offline copy of the list follows, so the sale does not come back while offline.
    if (self) {
        if (const auto uid = currentUserId()) {
            try {
                // A linked page hands over its list already shared; the screen's own list is
                // copied, so the save does not depend on it staying unchanged.
                auto shared =
                    m_salesScreen ? m_salesScreen->sharedTransactions()
                                  : std::make_shared<const std::vector<BusinessTransaction>>(
                                        transactions());
                auto caching = TransactionOfflineCacheService::instance().saveSharedTransactions(
                    std::move(shared), *uid);
                co_await std::move(caching);
            } catch (const std::exception& e) {
                // A failed cache write is only logged, because the deletion itself is already
                // stored.
                log(std::string("SALES HISTORY CACHE WRITE FAILED: ") + e.what());
            }
        }
    }
    if (!self)
        co_return;
    // An empty result means that the sale was deleted but no product was written, so the message
    // must not claim returned stock.
    if (!written) {
        _showMessage(kNoStockReturned);
        co_return;
    }
    {
        // The product as the service returned it replaces the one with the same id, so the new
        // stock shows without another load. If the list lacks that product, it stays as it is.
        auto updated = products();
        for (auto& product : updated) {
            if (product.id() == written->id())
                product = *written;
        }
        setProducts(std::move(updated));
    }
    _showMessage("Transaction deleted. " + QString::number(removed.quantity()) +
                 " item(s) returned to stock.");
}

}  // namespace ostrel
