/*
 * Loads the user's profile, branches and products, shows them as searchable rows, and carries out
 * adding, restocking, branch assignment and deletion. The product list is the base; the shown rows
 * are indexes into it, rebuilt after each change to the list or the search text. Adding,
 * restocking and assigning change the list at once and undo that if the store refuses, while
 * deletion waits for its result. Lost connections are bridged by a cached page for reading and a
 * queue for creations and deletions. Work runs in coroutines that may outlive the screen, so they
 * check a guarded pointer before touching it again.
 */
#include "products_screen.h"
#include "services/diagnostics.h"
#include "ui/screen_support.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <exception>

#include <async/async.h>
#include <cloud/exception.h>
#include <cloud/firestore.h>

#include "models/account_documents.h"
#include "models/field_rules.h"
#include "models/formatting.h"
#include "services/connectivity_service.h"
#include "services/database/database_service.h"
#include "services/offline/offline_queue_service.h"
#include "services/offline/product_offline_cache_service.h"
#include "services/service_error.h"
#include "ui/gate_support.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

// Taking the reference by value keeps it in the coroutine's frame until the read has finished.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference document) {
    auto reading = document.get();
    co_return co_await reading;
}

std::string textOf(const cloud::Map& map, const char* key) {
    const cloud::Value* value = map.find(key);
    // A missing key and a stored null both read as empty text.
    if (!value || value->isNull())
        return {};
    return fields::textForm(*value);
}

}  // namespace

// Counts an action started from a dialog while the screen lives.
class ProductsScreen::ActionCount {
public:
    explicit ActionCount(ProductsScreen* screen) : m_screen(screen) { ++screen->m_runningActions; }
    ~ActionCount() {
        if (m_screen)
            --m_screen->m_runningActions;
    }
    ActionCount(const ActionCount&) = delete;
    ActionCount& operator=(const ActionCount&) = delete;

private:
    // Turns null when the screen is destroyed, so an action that ends later does not write to a
    // counter that is gone.
    QPointer<ProductsScreen> m_screen;
};

// A row is resolved in two steps: with shown indexes {0, 2}, row 1 displays product 2. The
// callback does no range check, so the indexes must be rebuilt whenever the product list changes.
ProductsScreen::ProductsScreen(QObject* parent)
    : QObject(parent),
      m_rows(new RowListModel(
          [this](int row) { return rowOf(_products[m_shown[static_cast<size_t>(row)]]); },
          this)) {
    // The service must be in place before loading starts, because the loading task copies the
    // pointer at its beginning.
    _databaseService = makeScreenDatabaseService("PRODUCTS");
    async::startDetached(_loadProductsInformation());
}

ProductsScreen::~ProductsScreen() = default;

std::optional<cloud::User> ProductsScreen::currentUser() const {
    if (!_databaseService)
        return std::nullopt;
    return _databaseService->auth().currentUser();
}

void ProductsScreen::showMessage(const std::string& text) const {
    TransientMessages::instance().show(QString::fromStdString(text));
}

// The last net for exceptions that leave an action: they are only logged. What the user should see
// is shown by the action itself.
void ProductsScreen::startAction(QCoro::Task<void> task) {
    async::startDetached(std::move(task), [](std::exception_ptr error) {
        log("PRODUCTS: ACTION FAILED: " + gates::errorText(error));
    });
}

// ---- state ----

void ProductsScreen::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    // The products did not change, so the search index stays valid and only the filter runs again.
    refreshRows();
    emit searchTextChanged();
}

void ProductsScreen::listChanged() {
    // Must come before the refresh, which would otherwise filter with the texts of the old list.
    // Code that edits the product list calls this instead of refreshRows().
    m_searchIndexValid = false;
    refreshRows();
}

// Computes which products are shown, then gives the row model one key per row, made of the product
// id and a hash of what the row displays.
void ProductsScreen::refreshRows() {
    const std::string query = products::normalisedQuery(m_searchText);
    if (query.empty()) {
        // Without a query each product is shown in list order, and no search index has to be
        // built.
        m_shown.resize(_products.size());
        for (size_t i = 0; i < _products.size(); ++i)
            m_shown[i] = i;
    } else {
        m_shown = products::matching(searchIndex(), query);
    }
    const bool canChoose = _canChooseBranch();
    std::vector<RowListModel::Key> keys;
    keys.reserve(m_shown.size());
    for (size_t i : m_shown) {
        const Product& p = _products[i];
        // The hash covers the inputs of rowOf(), including the branch name and the right to choose
        // a branch, which can change while the product does not. The low-stock mark follows from
        // the stock and limit hashed here. A value newly shown in a row has to be added, or the
        // key would not reflect its change.
        keys.push_back({p.id(), qHashMulti(0, QByteArrayView(p.name()), p.sellingPrice(),
                                           p.stockQuantity(), p.lowStockLimit(),
                                           QByteArrayView(p.branchId()),
                                           QByteArrayView(_getBranchName(p.branchId())),
                                           canChoose)});
    }
    m_rows->setRows(std::move(keys));
    emit rowsChanged();
}

const std::vector<std::string>& ProductsScreen::searchIndex() const {
    // Built on the first search after a change of the list, so typing further letters reuses the
    // joined texts. Entry i belongs to product i.
    if (!m_searchIndexValid) {
        m_searchIndex.clear();
        m_searchIndex.reserve(_products.size());
        for (const Product& p : _products)
            m_searchIndex.push_back(products::searchText(p));
        m_searchIndexValid = true;
    }
    return m_searchIndex;
}

std::vector<Product> ProductsScreen::_filteredProducts() const {
    const std::string query = products::normalisedQuery(m_searchText);
    if (query.empty())
        return _products;
    std::vector<Product> out;
    for (size_t i : products::matching(searchIndex(), query))
        out.push_back(_products[i]);
    return out;
}

// Roles are compared exactly; the loading code lower-cases the profile's role before storing it.
bool ProductsScreen::_canChooseBranch() const {
    return _role == docs::role::kOwner || _role == docs::role::kAdmin;
}

std::string ProductsScreen::_getBranchName(const std::string& branchId) const {
    if (branchId.empty())
        return {};
    // The user's own branch is answered from the profile, since the branch list is loaded only for
    // owners and admins.
    if (branchId == _branchId && !_branchName.empty())
        return _branchName;
    for (const BranchChoice& choice : _branches) {
        if (choice.id == branchId)
            return choice.name;
    }
    // An unknown branch gives an empty name, and rowOf() then leaves the branch text empty.
    return {};
}

QVariantMap ProductsScreen::rowOf(const Product& p) const {
    const std::string branch = _getBranchName(p.branchId());
    QVariantMap row;
    row.insert("id", QString::fromStdString(p.id()));
    row.insert("name", QString::fromStdString(p.name()));
    row.insert("selling", QString::fromStdString("Selling: " + formatNaira(p.sellingPrice())));
    row.insert("stock", QString::fromStdString("Stock: " + std::to_string(p.stockQuantity())));
    row.insert("branch", branch.empty() ? QString() : QString::fromStdString("Branch: " + branch));
    // Reaching the limit already counts as low: with a limit of 5, a stock of 5 is marked and 6 is
    // not.
    row.insert("lowStock", p.stockQuantity() <= p.lowStockLimit());
    // Assignment is offered only for products that have no branch yet, and only to users who may
    // choose one.
    row.insert("canAssign", _canChooseBranch() && p.branchId().empty());
    return row;
}

QVariantList ProductsScreen::_buildProductList() const {
    return m_rows->toList();
}

QVariantList ProductsScreen::branchChoices() const {
    QVariantList out;
    for (const BranchChoice& choice : _branches) {
        QVariantMap entry;
        entry.insert("id", QString::fromStdString(choice.id));
        entry.insert("name", QString::fromStdString(choice.name));
        out.append(entry);
    }
    return out;
}

QString ProductsScreen::assignedBranchLabel() const {
    return QString::fromStdString(_branchName.empty() ? kYourAssignedBranch : _branchName);
}

QString ProductsScreen::restockDialogTitle() const {
    return QString::fromStdString("Restock " + m_restockDialog.productName);
}

QString ProductsScreen::assignDialogTitle() const {
    return QString::fromStdString("Assign Branch \u2014 " + m_assignDialog.productName);
}

QString ProductsScreen::assignDialogBranchId() const {
    return QString::fromStdString(m_assignDialog.branchId);
}

QString ProductsScreen::deleteDialogText() const {
    return QString::fromStdString("Are you sure you want to delete " + m_deleteDialog.productName +
                                  "?");
}

std::optional<size_t> ProductsScreen::indexOf(const std::string& productId) const {
    for (size_t i = 0; i < _products.size(); ++i) {
        if (_products[i].id() == productId)
            return i;
    }
    return std::nullopt;
}

std::optional<Product> ProductsScreen::shownProduct(int row) const {
    // The view's row may be out of date, so it is checked against the shown rows, not the full
    // list. The result is a copy that later list changes do not affect.
    if (row < 0 || static_cast<size_t>(row) >= m_shown.size())
        return std::nullopt;
    return _products[m_shown[static_cast<size_t>(row)]];
}

void ProductsScreen::replaceProduct(const Product& product) {
    // An id no longer in the list is ignored, so a late result cannot bring back a product removed
    // meanwhile.
    if (auto i = indexOf(product.id())) {
        _products[*i] = product;
        listChanged();
    }
}

void ProductsScreen::removeProduct(const std::string& productId) {
    if (auto i = indexOf(productId)) {
        _products.erase(_products.begin() + static_cast<std::ptrdiff_t>(*i));
        listChanged();
    }
}

std::string ProductsScreen::newProductId() const {
    // Milliseconds since the epoch; two saves within one millisecond must not share an id.
    int64_t id = QDateTime::currentMSecsSinceEpoch();
    // If the list already holds 1000 and 1001, an id starting at 1000 ends as 1002.
    while (indexOf(std::to_string(id)))
        ++id;
    return std::to_string(id);
}

// List and user id are taken by value, so the write works on its own copies while the screen's
// list goes on changing.
QCoro::Task<void> ProductsScreen::updateCache(std::vector<Product> list, std::string uid) {
    // Until a load has filled the list it may hold only newly added products, which must not be
    // taken for the whole list.
    if (!m_listLoaded)
        co_return;
    auto updating =
        ProductOfflineCacheService::instance().updateProducts(std::move(list), std::move(uid));
    co_await updating;
}

QCoro::Task<void> ProductsScreen::keepCacheCurrent() {
    const std::optional<cloud::User> user = currentUser();
    if (!user)
        co_return;
    std::exception_ptr failure;
    try {
        auto caching = updateCache(_products, user->uid());
        co_await caching;
    } catch (...) {
        // The exception is kept for after the handler, and then only logged, so callers can await
        // this without a try block of their own.
        failure = std::current_exception();
    }
    if (failure)
        log("PRODUCT PAGE CACHE UPDATE FAILED: " + gates::errorText(failure));
}

// ---- loading ----

QCoro::Task<void> ProductsScreen::_loadProductsInformation() {
    QPointer<ProductsScreen> self(this);
    // Keeps the service alive through the awaits below, even if the screen is destroyed.
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    try {
        // Offline, the cached page is tried first. If there is none, the store read below is still
        // attempted and its failure reported.
        if (!ConnectivityService::instance().isOnline()) {
            auto fromCache = _loadProductPageFromCache();
            const bool filled = co_await fromCache;
            // The cache loader has already filled the screen and ended the loading state.
            if (filled)
                co_return;
            if (!self)
                co_return;
        }
        const std::optional<cloud::User> user = currentUser();
        if (!user) {
            _loading = false;
            emit loadingChanged();
            co_return;
        }
        const std::string uid = user->uid();
        const cloud::Firestore db = service->db();
        auto profileRead = readDocument(docs::userProfile(db, uid));
        const cloud::DocumentSnapshot profile = co_await profileRead;
        // An existing but empty profile is treated like a missing one, since it names neither
        // company nor role.
        if (!profile.exists() || profile.data().empty())
            throw ServiceError(kProfileNotFound);
        const cloud::Map& data = profile.data();
        const std::string companyId = docs::text(data, docs::profileField::kCompanyId);
        const std::string role = docs::lower(docs::text(data, docs::profileField::kRole));
        const std::string branchId = docs::text(data, docs::profileField::kBranchId);
        const std::string branchName = docs::text(data, docs::profileField::kBranchName);
        if (companyId.empty())
            throw ServiceError(kCompanyNotFound);
        std::vector<BranchChoice> branches;
        // Other roles work with the single branch named in their profile, so the list stays empty
        // for them.
        if (role == docs::role::kOwner || role == docs::role::kAdmin) {
            auto branchRead = _loadBranches(companyId);
            branches = co_await branchRead;
        }
        const DatabaseService::UnreadableTally tally;
        auto productsRead = service->getProducts(tally);
        std::vector<Product> loaded = co_await productsRead;
        // Read only after the products have arrived, because the tally is handed to that read.
        const int unreadable = tally.count();

        // The page is kept even when the screen has closed meanwhile.
        ProductPage page;
        page.scope.userId = uid;
        page.scope.companyId = companyId;
        page.scope.role = role;
        page.scope.branchId = branchId;
        page.scope.branchName = branchName;
        for (const BranchChoice& b : branches)
            page.scope.branches.push_back(cloud::Map{{"id", b.id}, {"name", b.name}});
        // Copied, not moved: the same list is moved into the screen just below.
        page.products = loaded;

        // The list shows first; the page is kept after, also when the screen has closed.
        if (self) {
            // The fields are all set before the first signal, so handlers see role, branches and
            // products from the same load.
            _companyId = companyId;
            _role = role;
            _branchId = branchId;
            _branchName = branchName;
            _branches = std::move(branches);
            _products = std::move(loaded);
            m_listLoaded = true;
            _loading = false;
            setUnreadableCount(unreadable);
            emit scopeChanged();
            listChanged();
            emit loadingChanged();
        }
        // A separate try keeps a failed cache write away from the outer handler, which would
        // report the whole load as failed although the list is already shown.
        try {
            auto saving = ProductOfflineCacheService::instance().save(std::move(page));
            co_await saving;
        } catch (...) {
            // The list read from the store stays; the failed copy is still said.
            const std::string error = gates::errorText(std::current_exception());
            log("PRODUCTS: PAGE CACHE WRITE FAILED: " + error);
            if (self)
                showMessage("Error loading products: " + error);
        }
        co_return;
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the exception is stored and the cache
        // fallback runs after it.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A read that lost the connection falls back to the kept page, if there is one.
    if (products::isLostConnection(failure) && !m_listLoaded) {
        std::exception_ptr cacheFailure;
        try {
            auto fromCache = _loadProductPageFromCache();
            const bool filled = co_await fromCache;
            if (filled)
                co_return;
        } catch (...) {
            cacheFailure = std::current_exception();
        }
        if (!self)
            co_return;
        // The unreadable cache is only logged; the user is told about the original store failure.
        if (cacheFailure)
            log("PRODUCTS: CACHED PAGE UNREADABLE: " + gates::errorText(cacheFailure));
    }
    // Reached when neither store nor cache gave a page. Loading must end here too, or the screen
    // would keep waiting.
    _loading = false;
    emit loadingChanged();
    showMessage("Error loading products: " + gates::errorText(failure));
}

// Returns true when a cached page was found, even if the screen closed meanwhile, and false when
// there is no user or no page. The entries are converted into locals first, so an exception on the
// way leaves the screen's fields as they were.
QCoro::Task<bool> ProductsScreen::_loadProductPageFromCache() {
    QPointer<ProductsScreen> self(this);
    const std::optional<cloud::User> user = currentUser();
    if (!user)
        co_return false;
    auto loading = ProductOfflineCacheService::instance().load(user->uid());
    const CacheRead<cloud::Map> read = co_await loading;
    if (!read)
        co_return false;
    const cloud::Map& page = *read;
    std::vector<BranchChoice> branches;
    for (const cloud::Value& entry : page.get("branches").asArray()) {
        // An entry that is not a map is skipped, and the rest of the page is still used.
        if (!entry.isMap())
            continue;
        BranchChoice choice;
        choice.id = textOf(entry.asMap(), "id");
        choice.name = textOf(entry.asMap(), "name");
        branches.push_back(std::move(choice));
    }
    std::vector<Product> cached;
    for (const cloud::Value& entry : page.get("products").asArray()) {
        if (entry.isMap())
            cached.push_back(Product::fromMap(entry.asMap()));
    }
    if (!self)
        co_return true;
    _companyId = textOf(page, "companyId");
    _branchId = textOf(page, "branchId");
    _branchName = textOf(page, "branchName");
    // A missing or null role falls back to "staff", which gives no right to choose a branch.
    _role = page.contains("role") && !page.get("role").isNull() ? textOf(page, "role") : "staff";
    _branches = std::move(branches);
    _products = std::move(cached);
    m_listLoaded = true;
    _loading = false;
    emit scopeChanged();
    listChanged();
    emit loadingChanged();
    co_return true;
}

QCoro::Task<std::vector<ProductsScreen::BranchChoice>> ProductsScreen::_loadBranches(
    std::string companyId) {
    std::shared_ptr<DatabaseService> service = _databaseService;
    auto reading = readBranchChoices(service->db(), std::move(companyId), kMainSite);
    co_return co_await std::move(reading);
}

// ---- adding ----

void ProductsScreen::_addProduct() {
    // Someone who cannot choose a branch needs an assigned one, otherwise a new product would have
    // nowhere to belong.
    if (!_canChooseBranch() && _branchId.empty()) {
        showMessage(kNotAssigned);
        return;
    }
    m_addDialog.open = true;
    // Each opening gets its own number, so a save can tell its own dialog from one opened later.
    ++m_addDialog.session;
    // Owners and admins start with the first branch in the list; with no list, or for other roles,
    // the profile's branch is used.
    m_addDialog.branchId =
        _canChooseBranch() && !_branches.empty() ? _branches.front().id : _branchId;
    emit addDialogChanged();
}

void ProductsScreen::cancelAddDialog() {
    if (!m_addDialog.open)
        return;
    m_addDialog.open = false;
    emit addDialogChanged();
}

// Returns an empty string once the product is accepted, or the message that was shown when it is
// not. Accepted does not mean stored: the save goes on in the background and closes the dialog
// itself.
QString ProductsScreen::saveAddDialog(const QString& name, const QString& description,
                                      const QString& buyingPrice, const QString& sellingPrice,
                                      const QString& stockQuantity, const QString& lowStockLimit,
                                      const QString& branchId) {
    const products::ProductForm form{name,         description,   buyingPrice,
                                     sellingPrice, stockQuantity, lowStockLimit};
    std::optional<Product::Fields> fields = products::parseForm(form);
    if (!fields) {
        showMessage(kInvalidProduct);
        return kInvalidProduct;
    }
    const std::string chosen = branchId.trimmed().toStdString();
    // Only an owner may leave a product without a branch.
    if (chosen.empty() && _role != docs::role::kOwner) {
        showMessage(kSelectBranch);
        return kSelectBranch;
    }
    fields->id = newProductId();
    fields->createdAt = DateTime::now();
    fields->branchId = chosen;
    Product product(std::move(*fields));
    // The product appears before it is stored. If saving fails, _saveNewProduct() takes it out
    // again by its id.
    _products.push_back(product);
    listChanged();
    // The session number is passed now, since the dialog may be closed and reopened before the
    // save ends.
    startAction(_saveNewProduct(std::move(product), m_addDialog.session));
    return {};
}

// Returns true when the store took the product and false when it was queued. Offline, it is queued
// straight away; online, only a lost connection leads to the queue, and other failures are thrown
// to the caller.
QCoro::Task<bool> ProductsScreen::_saveProductWithOfflineFallback(Product product) {
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::optional<cloud::User> user = currentUser();
    // Read before the first await, so the queued entry carries the user who started the save.
    const std::string uid = user ? user->uid() : std::string();
    if (ConnectivityService::instance().isOnline()) {
        std::exception_ptr failure;
        try {
            auto saving = service->saveProduct(product);
            co_await saving;
            co_return true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!products::isLostConnection(failure))
            std::rethrow_exception(failure);
    }
    auto queuing = OfflineQueueService::instance().enqueue(
        product.toMap(), OfflineOperationType::ProductCreate, uid);
    co_await queuing;
    co_return false;
}

QCoro::Task<void> ProductsScreen::_saveNewProduct(Product product, int dialogSession) {
    QPointer<ProductsScreen> self(this);
    ActionCount counting(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::optional<cloud::User> user = currentUser();
    std::exception_ptr failure;
    bool online = false;
    try {
        auto saving = _saveProductWithOfflineFallback(product);
        online = co_await saving;
        if (online) {
            std::exception_ptr logFailure;
            // Logging has its own try because the product is already stored: in the outer handler
            // its failure would remove a saved product from the list.
            try {
                auto logging = service->logProductAdded(product);
                co_await logging;
            } catch (...) {
                logFailure = std::current_exception();
            }
            if (logFailure)
                log("Product was saved, but activity logging failed: " +
                    gates::errorText(logFailure));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // If session 3 is still saving when the user opens session 4, the result of 3 neither closes
    // nor comments on the new dialog.
    const bool dialogStillOpen = m_addDialog.open && m_addDialog.session == dialogSession;
    if (failure) {
        // Nothing unsaved stays in the list.
        removeProduct(product.id());
        if (dialogStillOpen)
            showMessage("Error saving product: " + gates::errorText(failure));
        co_return;
    }
    if (dialogStillOpen) {
        m_addDialog.open = false;
        emit addDialogChanged();
        const std::string message = online ? kSavedOnline : kSavedOffline;
        // With the screen as context object, Qt drops the timer if the screen is destroyed first;
        // the message is captured by value because this coroutine may have ended by then.
        QTimer::singleShot(kAddMessageDelayMs, this, [this, message] { showMessage(message); });
    }
    // The product is saved (or queued): the page cache follows, and its failure costs only the
    // offline view, never the saved product.
    if (user) {
        auto caching = keepCacheCurrent();
        co_await caching;
    }
}

// ---- restocking ----

void ProductsScreen::_restockProduct(int row) {
    const std::optional<Product> product = shownProduct(row);
    if (!product)
        return;
    // Id and name are copied into the dialog, so it keeps meaning the same product when rows are
    // filtered or reordered.
    m_restockDialog = {true, product->id(), product->name(), {}};
    emit restockDialogChanged();
}

void ProductsScreen::cancelRestock() {
    m_restockDialog.open = false;
    emit restockDialogChanged();
}

bool ProductsScreen::confirmRestock(const QString& quantity) {
    if (!m_restockDialog.open)
        return false;
    const std::optional<int64_t> amount = products::parseRestockQuantity(quantity);
    // An unusable quantity leaves the dialog open for another try.
    if (!amount)
        return false;
    m_restockDialog.open = false;
    emit restockDialogChanged();
    // Closing clears only the open flag, so the product id is still there to read.
    startAction(_saveRestock(m_restockDialog.productId, *amount));
    return true;
}

QCoro::Task<void> ProductsScreen::_saveRestock(std::string productId, int64_t quantity) {
    QPointer<ProductsScreen> self(this);
    ActionCount counting(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::optional<size_t> at = indexOf(productId);
    if (!at)
        co_return;
    // Kept whole so that a failed restock can put the shown product back.
    const Product previous = _products[*at];
    Product::Fields shown = previous.fields();
    // A provisional figure: a shown stock of 4 plus 6 reads 10 at once. If the store already held
    // 7, its answer of 13 replaces it below.
    shown.stockQuantity += quantity;
    replaceProduct(Product(shown));

    // One transaction on the stored product: the stock added to is the stored one, not this
    // screen's copy, and nothing else is written.
    std::exception_ptr failure;
    std::optional<Product> stored;
    try {
        auto restocking = service->restockProduct(productId, quantity);
        stored = co_await restocking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!self)
            co_return;
        replaceProduct(previous);
        showMessage("Error saving restock: " + gates::errorText(failure));
        co_return;
    }
    // Only the screen's part depends on it being open; the activity record further down is written
    // even after it has closed.
    if (self) {
        replaceProduct(*stored);
        auto caching = keepCacheCurrent();
        co_await caching;
    }
    try {
        auto logging = service->logProductRestocked(*stored, quantity);
        co_await logging;
    } catch (...) {
        // The variable is null at this point, as a failed restock has already returned, so from
        // here on it stands for the activity record alone.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The stock is stored either way; a failed activity record is still reported.
    if (failure) {
        showMessage("Error saving restock: " + gates::errorText(failure));
        co_return;
    }
    showMessage(stored->name() +
                " restocked successfully. New stock: " + std::to_string(stored->stockQuantity()));
}

// ---- branch assignment ----

void ProductsScreen::_assignProductBranch(int row) {
    // Without the right to choose, or with no branches to choose from, the dialog does not open.
    if (!_canChooseBranch() || _branches.empty())
        return;
    const std::optional<Product> product = shownProduct(row);
    if (!product)
        return;
    std::string preselected = product->branchId();
    // An owner sees no preselection for an unassigned product, since an owner may leave it that
    // way; an admin starts on the first branch.
    if (preselected.empty() && _role != docs::role::kOwner)
        preselected = _branches.front().id;
    m_assignDialog = {true, product->id(), product->name(), preselected};
    emit assignDialogChanged();
}

void ProductsScreen::cancelAssign() {
    m_assignDialog.open = false;
    emit assignDialogChanged();
}

bool ProductsScreen::confirmAssign(const QString& branchId) {
    if (!m_assignDialog.open)
        return false;
    const std::string chosen = branchId.toStdString();
    // An empty choice closes an owner's dialog without saving anything. For anyone else it is
    // refused and the dialog stays open.
    if (chosen.empty()) {
        if (_role != docs::role::kOwner)
            return false;
        cancelAssign();
        return true;
    }
    m_assignDialog.open = false;
    emit assignDialogChanged();
    startAction(_saveBranch(m_assignDialog.productId, chosen));
    return true;
}

QCoro::Task<void> ProductsScreen::_saveBranch(std::string productId, std::string branchId) {
    QPointer<ProductsScreen> self(this);
    ActionCount counting(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::optional<size_t> at = indexOf(productId);
    if (!at)
        co_return;
    // Serves as the rollback copy, and supplies the name for the final message.
    const Product previous = _products[*at];
    Product::Fields changed = previous.fields();
    changed.branchId = branchId;
    // The row shows the new branch before the store has confirmed it.
    replaceProduct(Product(changed));
    std::exception_ptr failure;
    try {
        auto assigning = service->assignProductBranch(productId, branchId);
        co_await assigning;
    } catch (...) {
        // Stored rather than handled here, so that the rollback runs only after the screen is
        // known to exist.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        replaceProduct(previous);
        showMessage("Error assigning product branch: " + gates::errorText(failure));
        co_return;
    }
    {
        auto caching = keepCacheCurrent();
        co_await caching;
    }
    // The cache write was another await, so the screen has to be checked once more before the
    // message looks up the branch name.
    if (!self)
        co_return;
    showMessage(previous.name() + " assigned to " + _getBranchName(branchId) + " successfully.");
}

// ---- deletion ----

void ProductsScreen::_deleteProduct(int row) {
    const std::optional<Product> product = shownProduct(row);
    if (!product || !indexOf(product->id()))
        return;
    // The dialog keeps the product's id, not its row, because rows can shift before the user
    // confirms.
    m_deleteDialog = {true, product->id(), product->name(), {}};
    emit deleteDialogChanged();
}

void ProductsScreen::cancelDelete() {
    m_deleteDialog.open = false;
    emit deleteDialogChanged();
}

void ProductsScreen::confirmDelete() {
    if (!m_deleteDialog.open)
        return;
    // Closed before the task starts, so a second confirmation finds no open dialog and does
    // nothing.
    m_deleteDialog.open = false;
    emit deleteDialogChanged();
    startAction(_deleteConfirmed(m_deleteDialog.productId));
}

QCoro::Task<void> ProductsScreen::_deleteConfirmed(std::string productId) {
    QPointer<ProductsScreen> self(this);
    ActionCount counting(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::optional<cloud::User> user = currentUser();
    // Nothing has been awaited yet, so the screen can be used here without testing the guard.
    if (!user || _companyId.empty()) {
        showMessage(kNoCompanyAccount);
        co_return;
    }
    const std::string uid = user->uid();
    // Copied before the first await, because the member cannot be read once the screen is gone.
    const std::string companyId = _companyId;
    std::exception_ptr failure;
    try {
        auto reading = OfflineQueueService::instance().getPendingOperations();
        const std::vector<cloud::Map> pending = co_await reading;
        // A product whose creation is still queued may not be in the store yet. Its deletion
        // therefore joins the queue even when online, instead of going straight to the store.
        const bool pendingCreation =
            std::any_of(pending.begin(), pending.end(), [&](const cloud::Map& op) {
                const cloud::Value& data = op.get("data");
                // The map test must come before asMap(), as a queued entry's data need not be a
                // map.
                return textOf(op, "type") == OfflineOperation::kProductCreate && data.isMap() &&
                       textOf(data.asMap(), "id") == productId;
            });
        if (!ConnectivityService::instance().isOnline() || pendingCreation) {
            cloud::Map data{{"productId", productId}};
            auto queuing = OfflineQueueService::instance().enqueue(
                std::move(data), OfflineOperationType::ProductDelete, uid, companyId);
            co_await queuing;
        } else {
            auto deleting = service->deleteProduct(productId);
            co_await deleting;
        }
        // The deletion itself is complete here; with the screen closed there is no list or message
        // left to update.
        if (!self)
            co_return;
        // By id: the list may have changed while the deletion ran.
        removeProduct(productId);
        // A failed cache write is caught apart from the deletion, so the product stays removed and
        // the success message still appears.
        std::exception_ptr cacheFailure;
        try {
            auto caching = updateCache(_products, uid);
            co_await caching;
        } catch (...) {
            cacheFailure = std::current_exception();
        }
        if (cacheFailure)
            log("Product deletion cache update failed: " + gates::errorText(cacheFailure));
        if (!self)
            co_return;
        showMessage(ConnectivityService::instance().isOnline() ? kDeletedOnline : kDeletedOffline);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The product is removed from the list only after its deletion was stored or queued, so a
    // failure up to that point needs no rollback.
    showMessage("Error deleting product: " + gates::errorText(failure));
}

}  // namespace ostrel
