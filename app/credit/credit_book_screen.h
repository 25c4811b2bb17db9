#pragma once

// The credit book: the credit accounts of the account's scope with their totals, a search by
// customer name or phone, and the way into one account's details. It writes nothing. The view
// (CreditBookScreenView.qml) creates it, binds to its state and forwards presses.

#include <QtQml/qqmlregistration.h>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <async/async.h>

#include "models/credit_account.h"
#include "ui/row_list_model.h"
#include "ui/unreadable_records.h"

namespace ostrel {

class DatabaseService;

// Amounts of the credit screens in whole kobo: sums of reals drift (three sales of 99.99 add up
// to 299.96999...), and the store compares balances in kobo too. None when the amount is not
// finite or too large to hold every kobo exactly.
namespace creditmoney {
std::optional<int64_t> toKobo(double amount);
// "₦" + the amount with two decimals; no sign for zero, the minus after "₦".
QString formatKobo(int64_t kobo);
// An amount as shown: from kobo when usable, else as formatNaira shows it (₦NaN, ...).
QString moneyText(double amount);
// The account's outstanding balance in kobo, never below 0; none for an unusable balance.
std::optional<int64_t> outstandingKobo(const CreditAccount& account);
// The outstanding balance as shown: from kobo when usable, else the plain difference.
QString outstandingText(const CreditAccount& account);
}  // namespace creditmoney

// The four figures over every loaded account, whatever the search.
struct CreditBookSummary {
    QString totalOutstanding;
    int accountCount = 0;
    QString creditTotal;
    QString paidTotal;
};

class CreditBookScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored records the last load left out because they could not be converted, and
    // the note that says so ("N records could not be read."; empty for none).
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // "loading" while the accounts request runs, "failed", or "loaded".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // "Credit Book error: " + the error's text, while failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QString totalOutstandingText READ totalOutstandingText NOTIFY accountsChanged)
    Q_PROPERTY(int accountCount READ accountCount NOTIFY accountsChanged)
    Q_PROPERTY(QString creditTotalText READ creditTotalText NOTIFY accountsChanged)
    Q_PROPERTY(QString paidTotalText READ paidTotalText NOTIFY accountsChanged)
    // The shown accounts, one row map each (model.row): {name, phone, status ("Paid" or
    // "Active"), paid, totalCreditText, totalPaidText, outstandingText}.
    Q_PROPERTY(ostrel::RowListModel* rowModel READ rowModel CONSTANT)

public:
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNote() const { return unreadableRecordsNote(m_unreadableCount); }

    static constexpr const char* kErrorPrefix = "Credit Book error: ";
    static constexpr const char* kPaid = "Paid";
    static constexpr const char* kActive = "Active";

    // Uses the default app's handles and starts loading at once.
    explicit CreditBookScreen(QObject* parent = nullptr);
    // Over a given data service; loads only when `startLoading` (tests drive it).
    CreditBookScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                     QObject* parent = nullptr);
    ~CreditBookScreen() override;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QString status() const;
    QString errorText() const { return m_errorText; }
    QString totalOutstandingText() const { return m_summary.totalOutstanding; }
    int accountCount() const { return m_summary.accountCount; }
    QString creditTotalText() const { return m_summary.creditTotal; }
    QString paidTotalText() const { return m_summary.paidTotal; }
    RowListModel* rowModel() const { return m_rows; }
    // The shown rows' maps, all at once.
    QVariantList rows() const { return m_rows->toList(); }

    const std::vector<CreditAccount>& accounts() const { return m_accounts; }

    static CreditBookSummary summarize(const std::vector<CreditAccount>& accounts);
    // The accounts whose name or phone, in lower case, contains the trimmed, lower-cased query
    // (all of them for a blank query), in the order given.
    static std::vector<CreditAccount> filter(const std::vector<CreditAccount>& accounts,
                                             const QString& query);

    // Starts the accounts request; does not wait.
    void _loadCreditAccounts();
    // Starts a new request and waits for it to finish (never fails).
    [[nodiscard]] QCoro::Task<void> _refresh();

    // Pull-to-refresh.
    Q_INVOKABLE void refresh();
    // "Try Again".
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void clearSearch();
    // A card of the shown list was pressed: asks the view to push its details.
    Q_INVOKABLE void openAccount(int row);

signals:
    void unreadableCountChanged();
    void searchTextChanged();
    void statusChanged();
    void accountsChanged();
    void rowsChanged();
    // The account to show, as a QVariant holding a CreditAccount.
    void detailsRequested(const QVariant& account);

private:
    int m_unreadableCount = 0;
    void setUnreadableCount(int count) {
        if (std::exchange(m_unreadableCount, count) != count)
            emit unreadableCountChanged();
    }
    enum class Status { Loading, Failed, Loaded };

    [[nodiscard]] static QCoro::Task<void> load(QPointer<CreditBookScreen> self,
                                                std::shared_ptr<DatabaseService> service,
                                                int serial, async::Signal done);
    void setStatus(Status status);
    void rebuildRows();

    std::shared_ptr<DatabaseService> _databaseService;
    QString m_searchText;
    Status m_status = Status::Loading;
    QString m_errorText;
    std::vector<CreditAccount> m_accounts;
    std::vector<CreditAccount> m_shown;
    CreditBookSummary m_summary;
    RowListModel* m_rows = nullptr;
    QVariantMap rowOf(const CreditAccount& account) const;
    // Only the newest request's result is shown.
    int m_requestSerial = 0;
    async::Signal m_requestDone;
};

}  // namespace ostrel

// Carried from the book's card to the details view.
Q_DECLARE_METATYPE(ostrel::CreditAccount)
