// The customers screen's soft deletion and the owner's deleted customers with restore.
#include <QPointer>

#include "customers_screen.h"
#include "services/database/database_service.h"
#include "services/service_error.h"

namespace ostrel {

// `row` counts positions in the filtered list, so m_shown turns it into an index into m_customers:
// with m_shown = {2, 5}, row 1 picks m_customers[5]. The customer is copied, so a search or reload
// while the dialog is open cannot change who gets deleted.
void CustomersScreen::_deleteCustomer(int row) {
    if (!canDelete() || row < 0 || static_cast<size_t>(row) >= m_shown.size())
        return;
    m_deleting = m_customers[m_shown[static_cast<size_t>(row)]];
    emit deleteDialogChanged();
}

// m_deleting is also the open flag: the dialog is open exactly while it holds a customer. Account,
// role and branch describe the signed-in user, not the customer.
QVariantMap CustomersScreen::deleteDialog() const {
    if (!m_deleting)
        return QVariantMap{{"open", false}};
    const auto user = currentUser();
    const std::string email = user ? user->email().value_or("") : "";
    return QVariantMap{
        {"open", true},
        {"customerName", QString::fromStdString(m_deleting->name())},
        {"accountName", m_accountName.empty() ? QStringLiteral("Name not available")
                                              : QString::fromStdString(m_accountName)},
        {"email",
         email.empty() ? QStringLiteral("Email not available") : QString::fromStdString(email)},
        {"roleLine", "Role: " + QString::fromStdString(m_role)},
        {"branchLine", "Branch: " + (m_branchName.empty() ? QString(kNotAssigned)
                                                          : QString::fromStdString(m_branchName))},
    };
}

void CustomersScreen::confirmDelete(const QString& reason) {
    if (!m_deleting)
        return;
    const QString why = reason.trimmed();
    // A reason of spaces trims to nothing and counts as blank. m_deleting is left set here, which
    // is what keeps the dialog open.
    if (why.isEmpty()) {
        showMessage(kReasonRequired);
        return;
    }
    // The id is copied out first because reset() destroys the customer it belongs to. The dialog
    // is closed before the deletion runs, so a later failure can only appear as a message.
    const std::string customerId = m_deleting->id();
    m_deleting.reset();
    emit deleteDialogChanged();
    startTask(_deleteWithReason(customerId, why.toStdString()));
}

void CustomersScreen::cancelDelete() {
    if (!m_deleting)
        return;
    m_deleting.reset();
    emit deleteDialogChanged();
}

// The parameters are taken by value so that they live in the coroutine's frame; confirmDelete's
// locals are gone once it returns. The screen may be destroyed during any await, so members are
// reached through `self` only after checking it again, while `service` keeps the database service
// alive.
QCoro::Task<void> CustomersScreen::_deleteWithReason(std::string customerId, std::string reason) {
    QPointer<CustomersScreen> self(this);
    auto service = _databaseService;
    std::string failure;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        auto deleting = service->deleteCustomer(customerId, reason);
        co_await deleting;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.empty()) {
        // The data service's own rule texts show plain here.
        self->showMessage(QString::fromStdString(withoutExceptionPrefix(failure)));
        co_return;
    }
    // The order matters: the reload drops the deleted customer from the list, and only then is the
    // list written to the page cache. Caching first would store the customer again.
    auto reloading = self->_loadCustomers();
    co_await reloading;
    if (!self)
        co_return;
    auto caching = self->keepCacheCurrent();
    co_await caching;
    if (self)
        self->showMessage(kDeleted);
}

void CustomersScreen::_showDeletedCustomers() {
    if (!isOwner())
        return;
    startTask(_loadDeletedCustomers());
}

QCoro::Task<void> CustomersScreen::_loadDeletedCustomers() {
    QPointer<CustomersScreen> self(this);
    auto service = _databaseService;
    std::string failure;
    std::vector<Customer> deleted;
    int unreadable = 0;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        // The tally is handed to the read and its count is taken only after the await, when the
        // records have been gone through.
        const DatabaseService::UnreadableTally tally;
        auto reading = service->getDeletedCustomers(tally);
        deleted = co_await reading;
        unreadable = tally.count();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.empty()) {
        self->showMessage(QString::fromStdString("Error loading deleted customers: " + failure));
        co_return;
    }
    // The dialog keeps the list read when it opened.
    self->m_deletedCustomers = std::move(deleted);
    // All the dialog's fields are set before the signal, because deletedDialog() builds its map
    // from them.
    self->m_deletedUnreadable = unreadable;
    self->m_deletedOpen = true;
    emit self->deletedDialogChanged();
}

// Closing the dialog clears only the flag and leaves m_deletedCustomers filled, so both the rows
// and the note depend on m_deletedOpen.
QVariantMap CustomersScreen::deletedDialog() const {
    QVariantList rows;
    if (m_deletedOpen) {
        for (const auto& c : m_deletedCustomers) {
            rows.append(QVariantMap{
                {"id", QString::fromStdString(c.id())},
                {"name", QString::fromStdString(c.name())},
                {"phone", QString::fromStdString(c.phone())},
                {"email", QString::fromStdString(c.email())},
                {"deletedBy", "Deleted by: " + QString::fromStdString(c.deletedByName())},
                {"reason", "Reason: " + QString::fromStdString(c.deletionReason())},
            });
        }
    }
    return QVariantMap{
        {"open", m_deletedOpen},
        {"rows", rows},
        {"unreadableNote", m_deletedOpen ? unreadableRecordsNote(m_deletedUnreadable) : QString()}};
}

// A pending restore confirmation goes with the list it was picked from, so both dialogs are
// announced as changed.
void CustomersScreen::closeDeletedCustomers() {
    if (!m_deletedOpen)
        return;
    m_deletedOpen = false;
    m_restoring.reset();
    emit deletedDialogChanged();
    emit restoreDialogChanged();
}

// deletedDialog() adds its rows in the order of m_deletedCustomers, so the view's row index can be
// used on the vector directly.
void CustomersScreen::requestRestore(int index) {
    if (!m_deletedOpen || index < 0 || static_cast<size_t>(index) >= m_deletedCustomers.size())
        return;
    m_restoring = m_deletedCustomers[static_cast<size_t>(index)];
    emit restoreDialogChanged();
}

QVariantMap CustomersScreen::restoreDialog() const {
    if (!m_restoring)
        return QVariantMap{{"open", false}};
    return QVariantMap{{"open", true},
                       {"text", "Restore " + QString::fromStdString(m_restoring->name()) + "?"}};
}

void CustomersScreen::cancelRestore() {
    if (!m_restoring)
        return;
    m_restoring.reset();
    emit restoreDialogChanged();
}

void CustomersScreen::confirmRestore() {
    if (!m_restoring)
        return;
    const std::string customerId = m_restoring->id();
    m_restoring.reset();
    emit restoreDialogChanged();
    startTask(_restore(customerId));
}

QCoro::Task<void> CustomersScreen::_restore(std::string customerId) {
    QPointer<CustomersScreen> self(this);
    auto service = _databaseService;
    std::string failure;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        auto restoring = service->restoreCustomer(customerId);
        co_await restoring;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.empty()) {
        self->showMessage(QString::fromStdString("Error restoring customer: " + failure));
        co_return;
    }
    // The list closes only after a successful restore, since it was read earlier and would still
    // show the restored customer. After a failure it stays as it was, and the user can try again.
    // If the user has already closed it, this call does nothing.
    self->closeDeletedCustomers();
    auto reloading = self->_loadCustomers();
    co_await reloading;
    if (!self)
        co_return;
    auto caching = self->keepCacheCurrent();
    co_await caching;
    if (self)
        self->showMessage(kRestored);
}

}  // namespace ostrel
