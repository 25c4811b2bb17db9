#pragma once

// One customer's credit account: its totals, credit entries, payment history and address, and
// the repayment dialog. The view (CreditAccountDetailsScreenView.qml) is pushed by the credit
// book with the account, creates this object, binds to its state and forwards presses.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <async/async.h>

#include "credit_book_screen.h"
#include "models/credit_account.h"
#include "models/credit_entry.h"
#include "models/credit_payment.h"
#include "models/date_time.h"
#include "ui/row_list_model.h"
#include "ui/unreadable_records.h"

namespace ostrel {

class DatabaseService;

// What "Save Payment" decides from the typed amount: the amount, or why it is refused (the
// dialog then stays open).
struct CreditPaymentCheck {
    QString error;  // empty when accepted
    double amount = 0;
};

class CreditAccountDetailsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored records the last load left out because they could not be converted, and
    // the note that says so ("N records could not be read."; empty for none).
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY unreadableCountChanged)
    // The account to show (a QVariant holding a CreditAccount); the first one set starts the
    // loads.
    Q_PROPERTY(QVariant account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(QString customerName READ customerName NOTIFY accountChanged)
    Q_PROPERTY(QString customerPhone READ customerPhone NOTIFY accountChanged)
    // "Address: " + the address, or empty when there is none.
    Q_PROPERTY(QString addressLine READ addressLine NOTIFY addressChanged)
    Q_PROPERTY(bool paid READ paid NOTIFY accountChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY accountChanged)
    Q_PROPERTY(QString totalCreditText READ totalCreditText NOTIFY accountChanged)
    Q_PROPERTY(QString totalPaidText READ totalPaidText NOTIFY accountChanged)
    Q_PROPERTY(QString outstandingText READ outstandingText NOTIFY accountChanged)
    Q_PROPERTY(bool canRecordPayment READ canRecordPayment NOTIFY accountChanged)
    // Each list: "loading", "failed" or "loaded"; its card text when failed or empty; its rows.
    Q_PROPERTY(QString entriesStatus READ entriesStatus NOTIFY entriesChanged)
    Q_PROPERTY(QString entriesMessage READ entriesMessage NOTIFY entriesChanged)
    Q_PROPERTY(QString paymentsStatus READ paymentsStatus NOTIFY paymentsChanged)
    Q_PROPERTY(QString paymentsMessage READ paymentsMessage NOTIFY paymentsChanged)
    // The page's one list, rows built as they are shown: the entries ({kind: "entry", title,
    // quantityLine, invoiceLine, creditDateLine, dueDateLine, totalText}), then the payment
    // history's heading ({kind: "paymentsHeading", status, message}) and the payments ({kind:
    // "payment", amountText, note, dateText}).
    Q_PROPERTY(ostrel::RowListModel* listModel READ listModel CONSTANT)
    // A refresh is running (the pull indicator).
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // The payment dialog.
    Q_PROPERTY(bool paymentDialogOpen READ paymentDialogOpen NOTIFY paymentDialogChanged)
    Q_PROPERTY(int paymentDialogSerial READ paymentDialogSerial NOTIFY paymentDialogChanged)
    // "Outstanding: ₦…".
    Q_PROPERTY(QString dialogOutstandingText READ dialogOutstandingText NOTIFY paymentDialogChanged)
    // The last refusal of "Save Payment", shown in the dialog as well.
    Q_PROPERTY(QString paymentDialogError READ paymentDialogError NOTIFY paymentDialogChanged)

public:
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNote() const { return unreadableRecordsNote(m_unreadableCount); }

    static constexpr const char* kPaid = "Paid";
    static constexpr const char* kActive = "Active";
    static constexpr const char* kAlreadyPaid = "This credit account is already fully paid.";
    static constexpr const char* kInvalidBalance = "This credit account holds an invalid balance.";
    static constexpr const char* kInvalidAmount = "Enter a valid payment amount.";
    static constexpr const char* kAboveOutstanding =
        "Payment cannot be greater than the outstanding balance.";
    static constexpr const char* kRecorded = "Credit payment recorded successfully.";
    static constexpr const char* kPaymentFailed = "Payment failed: ";
    static constexpr const char* kRefreshFailed = "Could not refresh credit account: ";
    static constexpr const char* kEntriesFailed = "Could not load credit entries.";
    static constexpr const char* kNoEntries = "No credit entries found.";
    static constexpr const char* kPaymentsFailed = "Could not load payment history.";
    static constexpr const char* kNoPayments = "No payments recorded yet.";

    // Uses the default app's handles; loads once the account is set.
    explicit CreditAccountDetailsScreen(QObject* parent = nullptr);
    // Over a given data service, with the account; loads only when `startLoading`.
    CreditAccountDetailsScreen(std::shared_ptr<DatabaseService> service, CreditAccount account,
                               bool startLoading, QObject* parent = nullptr);
    ~CreditAccountDetailsScreen() override;

    QVariant account() const { return QVariant::fromValue(_account); }
    void setAccount(const QVariant& account);
    const CreditAccount& creditAccount() const { return _account; }

    QString customerName() const { return QString::fromStdString(_account.customerName()); }
    QString customerPhone() const { return QString::fromStdString(_account.customerPhone()); }
    QString customerAddress() const { return m_address; }
    QString addressLine() const;
    bool paid() const;
    QString statusText() const { return paid() ? kPaid : kActive; }
    QString totalCreditText() const;
    QString totalPaidText() const;
    QString outstandingText() const;
    bool canRecordPayment() const;
    QString entriesStatus() const { return statusName(m_entries.status); }
    QString entriesMessage() const;
    QString paymentsStatus() const { return statusName(m_payments.status); }
    QString paymentsMessage() const;
    RowListModel* listModel() const { return m_listModel; }
    // The entries' and the payments' rows of the list, all built (for checks).
    QVariantList entryRows() const;
    QVariantList paymentRows() const;
    bool refreshing() const { return m_refreshing > 0; }
    bool paymentDialogOpen() const { return m_dialogOpen; }
    int paymentDialogSerial() const { return m_dialogSerial; }
    QString dialogOutstandingText() const;
    QString paymentDialogError() const { return m_dialogError; }

    // Asynchronous steps started by the view's actions and not finished yet.
    int runningTasks() const { return m_running; }

    // 05/03/2025.
    static QString _formatDate(const DateTime& date);
    // The "Save Payment" rules against an outstanding balance in kobo.
    static CreditPaymentCheck _checkPayment(const QString& amountText, int64_t outstandingKobo);
    // The repayment record of the dialog's result.
    static CreditPayment paymentFor(const CreditAccount& account, double amount,
                                    const QString& note);

    // Starts the entries and payments requests and the address read; does not wait.
    void _loadDetails();
    [[nodiscard]] QCoro::Task<void> _loadCustomerAddress();
    // Never fails; failures are shown as a message.
    [[nodiscard]] QCoro::Task<void> _refresh();
    // Books a payment the dialog accepted.
    [[nodiscard]] QCoro::Task<void> _submitPayment(double amount, QString note);

    // The refresh button and pull-to-refresh.
    Q_INVOKABLE void refresh();
    // "Record Payment": opens the dialog, or says why not.
    Q_INVOKABLE void _recordPayment();
    // The dialog's "Save Payment" and "Cancel".
    Q_INVOKABLE void savePayment(const QString& amountText, const QString& note);
    Q_INVOKABLE void cancelPayment();

signals:
    void unreadableCountChanged();
    void accountChanged();
    void addressChanged();
    void entriesChanged();
    void paymentsChanged();
    void refreshingChanged();
    void paymentDialogChanged();

private:
    int m_unreadableCount = 0;
    void setUnreadableCount(int count) {
        if (std::exchange(m_unreadableCount, count) != count)
            emit unreadableCountChanged();
    }
    enum class Status { Loading, Failed, Loaded };
    struct ListState {
        Status status = Status::Loading;
        int serial = 0;
        async::Signal done;
        int unreadable = 0;
    };
    // The records of `list`'s read of `serial` left out; the screen says those of both lists.
    void setListUnreadable(ListState& list, int serial, int count);

    static QString statusName(Status status);
    QVariantMap entryRow(const CreditEntry& entry) const;
    QVariantMap paymentRow(const CreditPayment& payment) const;
    QVariantMap paymentsHeadingRow() const;
    // The list's row `row`: an entry, the payments' heading or a payment.
    QVariantMap listRow(int row) const;
    // Brings the list model to the entries and payments held.
    void updateList();
    void showMessage(const QString& text);
    void setAccountValue(CreditAccount account);
    void setAddress(const QString& address);
    void setEntries(int serial, std::optional<std::vector<CreditEntry>> entries);
    void setPayments(int serial, std::optional<std::vector<CreditPayment>> payments);
    void startTask(QCoro::Task<void> task);

    [[nodiscard]] static QCoro::Task<void> loadEntries(QPointer<CreditAccountDetailsScreen> self,
                                                       std::shared_ptr<DatabaseService> service,
                                                       std::string accountId, int serial,
                                                       async::Signal done);
    [[nodiscard]] static QCoro::Task<void> loadPayments(
        QPointer<CreditAccountDetailsScreen> self, std::shared_ptr<DatabaseService> service,
        std::string accountId, int serial, async::Signal done);

    // Shared with the running steps, which keep it alive after the screen has gone.
    std::shared_ptr<DatabaseService> _databaseService;
    CreditAccount _account;
    bool m_accountSet = false;
    QString m_address;
    int m_addressSerial = 0;
    ListState m_entries;
    ListState m_payments;
    std::vector<CreditEntry> m_entryRecords;
    std::vector<CreditPayment> m_paymentRecords;
    RowListModel* m_listModel = nullptr;
    int m_refreshing = 0;
    int m_running = 0;
    bool m_dialogOpen = false;
    int m_dialogSerial = 0;
    QString m_dialogError;
};

}  // namespace ostrel
