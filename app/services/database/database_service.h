#pragma once

// Data access of the company's business records. Every screen makes its own instance; it
// holds the default app's database and authentication handles and caches nothing across
// operations: every operation reads the signed-in account's profile again, once (a screen
// operation made of several calls shares one read through a ProfileScope).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/auth.h>
#include <cloud/firestore.h>

#include "models/business_expense.h"
#include "models/business_transaction.h"
#include "models/credit_account.h"
#include "models/credit_entry.h"
#include "models/credit_payment.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/invoice.h"
#include "models/product.h"
#include "services/service_error.h"

namespace ostrel {

struct ProfileRead;

class DatabaseService {
public:
    // The default app's handles.
    DatabaseService();
    DatabaseService(cloud::Firestore db, cloud::Auth auth);

    // While the returned scope lives, the signed-in account's profile is read from the store
    // once and every later profile read of this service reuses that read. A screen holds one
    // for one operation (a sale with its activity record, a page load), never longer.
    class ProfileScope {
    private:
        friend class DatabaseService;
        std::shared_ptr<ProfileRead> m_read;
    };
    [[nodiscard]] ProfileScope profileScope();

    // Counts the stored records that list reads left out because they could not be converted.
    // Copies share one count: a screen passes one to the reads of one load and says the count
    // on the screen.
    class UnreadableTally {
    public:
        UnreadableTally() : m_count(std::make_shared<int>(0)) {}
        int count() const { return *m_count; }
        void add(size_t count) const { *m_count += static_cast<int>(count); }

    private:
        std::shared_ptr<int> m_count;
    };

    // Reads. A list read leaves out a record that cannot be converted and adds it to `tally`.
    [[nodiscard]] QCoro::Task<std::vector<Product>> getProducts(UnreadableTally tally = {});
    [[nodiscard]] QCoro::Task<std::vector<Customer>> getCustomers(UnreadableTally tally = {});
    [[nodiscard]] QCoro::Task<std::vector<BusinessTransaction>> getCompanyTransactions(
        UnreadableTally tally = {});
    [[nodiscard]] QCoro::Task<std::vector<BusinessExpense>> getExpenses(UnreadableTally tally = {});
    [[nodiscard]] QCoro::Task<std::vector<CreditAccount>> getCreditAccounts(
        UnreadableTally tally = {});
    [[nodiscard]] QCoro::Task<std::vector<CreditEntry>> getCreditEntries(
        std::string creditAccountId, UnreadableTally tally = {});
    [[nodiscard]] QCoro::Task<std::vector<CreditPayment>> getCreditPayments(
        std::string creditAccountId, UnreadableTally tally = {});
    [[nodiscard]] QCoro::Task<std::optional<Customer>> getCustomerById(std::string customerId);
    [[nodiscard]] QCoro::Task<std::vector<cloud::Map>> getCompanyBranches();
    [[nodiscard]] QCoro::Task<std::vector<cloud::Map>> getActivityLogs();
    [[nodiscard]] QCoro::Task<std::vector<Customer>> getDeletedCustomers(
        UnreadableTally tally = {});
    [[nodiscard]] QCoro::Task<std::vector<Invoice>> getInvoices(UnreadableTally tally = {});

    // Figures of the home page, from the store's aggregation queries: each with the scope and
    // the legacy copies of the list it sums up, without reading the documents.
    struct SalesFigures {
        int64_t count = 0;
        double total = 0;  // of totalAmount
    };
    // The customers getCustomers lists (removed ones left out).
    [[nodiscard]] QCoro::Task<int64_t> countCustomers();
    [[nodiscard]] QCoro::Task<SalesFigures> getTransactionFigures();
    // The sum of the amounts of the expenses getExpenses lists.
    [[nodiscard]] QCoro::Task<double> getExpensesTotal();
    // The newest `count` sales of getCompanyTransactions, newest first (sale ids are
    // millisecond times, so the highest ids).
    [[nodiscard]] QCoro::Task<std::vector<BusinessTransaction>> getRecentTransactions(
        long count, UnreadableTally tally = {});

    // Record writes and the activity log.
    [[nodiscard]] QCoro::Task<void> saveCustomer(Customer customer);
    [[nodiscard]] QCoro::Task<void> saveCustomers(std::vector<Customer> customers);
    // An edit: writes the customer's own fields only, never the deletion fields; fails with
    // "not-found" when the document is gone.
    [[nodiscard]] QCoro::Task<void> updateCustomerDetails(Customer customer);
    [[nodiscard]] QCoro::Task<void> saveProduct(Product product);
    [[nodiscard]] QCoro::Task<void> saveProducts(std::vector<Product> products);
    [[nodiscard]] QCoro::Task<void> saveExpenses(std::vector<BusinessExpense> expenses);
    // One expense merged into its own document: the company's other expenses are left as
    // other tills wrote them.
    [[nodiscard]] QCoro::Task<void> saveExpense(BusinessExpense expense);
    [[nodiscard]] QCoro::Task<void> deleteProduct(std::string productId);
    [[nodiscard]] QCoro::Task<void> saveCompanyTransaction(BusinessTransaction transaction);
    [[nodiscard]] QCoro::Task<void> saveTransactions(std::vector<BusinessTransaction> transactions);
    [[nodiscard]] QCoro::Task<void> saveInvoices(std::vector<Invoice> invoices);
    [[nodiscard]] QCoro::Task<void> deleteCustomer(std::string customerId, std::string reason);
    [[nodiscard]] QCoro::Task<void> restoreCustomer(std::string customerId);
    // Never fails: a failure is only written to the debug console.
    [[nodiscard]] QCoro::Task<void> logTransactionActivity(BusinessTransaction transaction);
    [[nodiscard]] QCoro::Task<void> logProductAdded(Product product);
    [[nodiscard]] QCoro::Task<void> logProductRestocked(Product product, int64_t restockQuantity);
    // The activity record of a pending offline sale discarded by the signed-in account.
    [[nodiscard]] QCoro::Task<void> logOfflineSaleDiscarded(std::string operationId,
                                                            cloud::Map sale, std::string reason);

    // Store transactions.
    [[nodiscard]] QCoro::Task<std::string> generateInvoiceNumber();
    [[nodiscard]] QCoro::Task<std::string> saveCreditSale(std::string customerPhone,
                                                          std::optional<DateTime> dueDate,
                                                          BusinessTransaction transaction);
    // saveCreditSale, then its activity record as logTransactionActivity writes it, with who
    // made the sale read while the sale is stored. A failure of the record is only written to
    // the debug console.
    [[nodiscard]] QCoro::Task<std::string> saveCreditSaleAndLog(std::string customerPhone,
                                                                std::optional<DateTime> dueDate,
                                                                BusinessTransaction transaction);
    [[nodiscard]] QCoro::Task<std::string> saveOfflineSale(std::string customerPhone,
                                                           BusinessTransaction transaction);
    [[nodiscard]] QCoro::Task<void> recordCreditPayment(CreditPayment payment);
    // Writes the record only where none is stored under its id, in one transaction; true when
    // written. A record already stored (a save that timed out after the store wrote it, then
    // queued) keeps its stock, prices and name.
    [[nodiscard]] QCoro::Task<bool> createProductIfAbsent(Product product);
    [[nodiscard]] QCoro::Task<bool> createCustomerIfAbsent(Customer customer);
    // An online cash or transfer sale: checks and lowers the stored stock, draws the invoice
    // number and writes the counter, the sale (company and own copy) and its unpaid invoice in
    // one transaction, then its activity record. A number that cannot be drawn fails with
    // InvoiceNumberError, and a failed sale uses no number.
    struct OnlineSale {
        Product product;  // as written
        std::string invoiceNumber;
    };
    [[nodiscard]] QCoro::Task<OnlineSale> recordOnlineSale(std::string customerPhone,
                                                           BusinessTransaction transaction);
    // Adds `quantity` to the stored stock of one product in one transaction and returns the
    // product as written. A product without a branch, a missing product or a quantity that is
    // not positive fails before anything is written.
    [[nodiscard]] QCoro::Task<Product> restockProduct(std::string productId, int64_t quantity);
    // Sets only the product's branchId, so the rest of the stored product (its stock above
    // all) is left as other tills wrote it. A missing product fails without writing.
    [[nodiscard]] QCoro::Task<void> assignProductBranch(std::string productId,
                                                        std::string branchId);
    // Deletes a recorded sale in one transaction: both copies of the sale, the stock returned
    // to its product and, for a credit sale, its credit entry and its amount in the account's
    // totalCredit. Returns the product as written, or none when the product no longer exists
    // (the sale is deleted all the same). A sale the company no longer holds fails with
    // "Transaction could not be found." and writes nothing.
    [[nodiscard]] QCoro::Task<std::optional<Product>> deleteSale(BusinessTransaction transaction);

    // Branches of a company (the branches screen is their only writer). Ids must be single path
    // segments, the name must not be blank and the status is "active" or "inactive"; text
    // fields are stored trimmed. An update of a branch removed meanwhile fails ("not-found").
    struct BranchFields {
        std::string name, address, phone, email, status;
    };
    [[nodiscard]] QCoro::Task<std::string> createBranch(std::string companyId, BranchFields fields);
    [[nodiscard]] QCoro::Task<void> updateBranch(std::string companyId, std::string branchId,
                                                 BranchFields fields);
    [[nodiscard]] QCoro::Task<void> deleteBranch(std::string companyId, std::string branchId);
    // The fields of the documents whose branchId is the branch's, in store order: every
    // member, pending or active, and every customer, soft-deleted ones too.
    [[nodiscard]] QCoro::Task<std::vector<cloud::Map>> getBranchMembers(std::string companyId,
                                                                        std::string branchId);
    [[nodiscard]] QCoro::Task<std::vector<cloud::Map>> getBranchCustomers(std::string companyId,
                                                                          std::string branchId);

    // Account and profile members (shared by the reads, writes and transactions).
    // The signed-in account's id; throws "No user is currently logged in.".
    std::string _userId() const;
    cloud::DocumentReference _userDocument() const;
    // The profile document as read (once within a ProfileScope).
    [[nodiscard]] QCoro::Task<cloud::DocumentSnapshot> _profileSnapshot();
    // The profile's fields; an existing document without fields gives an empty map.
    // Missing document: "User profile was not found.".
    [[nodiscard]] QCoro::Task<cloud::Map> _getCurrentUserProfile();
    // Missing document or no fields: "User profile could not be found.".
    [[nodiscard]] QCoro::Task<cloud::Map> _userProfile();
    // `companyId` trimmed; empty: "Company information is missing.".
    [[nodiscard]] QCoro::Task<std::string> _companyId();
    // `role` trimmed and lower-cased, "staff" when missing.
    [[nodiscard]] QCoro::Task<std::string> _userRole();
    // `branchId` trimmed, "" when missing.
    [[nodiscard]] QCoro::Task<std::string> _userBranchId();

    // The same rules applied to a profile map read once.
    static std::string companyIdOf(const cloud::Map& profile);
    static std::string roleOf(const cloud::Map& profile);
    static std::string branchIdOf(const cloud::Map& profile);

    cloud::Firestore& db() { return m_db; }
    cloud::Auth& auth() { return m_auth; }

private:
    [[nodiscard]] QCoro::Task<void> _migrateOldProductsToCompany(std::string companyId);
    [[nodiscard]] QCoro::Task<void> _migrateOldCustomersToCompany(std::string companyId,
                                                                  std::string role,
                                                                  std::string branchId);
    [[nodiscard]] QCoro::Task<void> _migrateOldExpensesToCompany(std::string companyId);

    cloud::Firestore m_db;
    cloud::Auth m_auth;
    std::weak_ptr<ProfileRead> m_profileRead;
};

}  // namespace ostrel
