#pragma once

// The invoice of one sale: the business information that heads it (read once, when the screen
// is created), the invoice and receipt documents, printing them through the system print dialog
// and sharing the invoice PDF. The sales history hands it every value of the sale.

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include <printing/facilities.h>

#include "invoice_documents.h"
#include "services/local_preferences.h"
#include "ui/shell_support.h"

namespace ostrel {

class InvoiceScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The sale (the constructor arguments of the sales history).
    Q_PROPERTY(QString invoiceNumber READ invoiceNumber WRITE setInvoiceNumber NOTIFY saleChanged)
    Q_PROPERTY(QString customerName READ customerName WRITE setCustomerName NOTIFY saleChanged)
    Q_PROPERTY(QString customerPhone READ customerPhone WRITE setCustomerPhone NOTIFY saleChanged)
    Q_PROPERTY(QString customerEmail READ customerEmail WRITE setCustomerEmail NOTIFY saleChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY saleChanged)
    Q_PROPERTY(QString productName READ productName WRITE setProductName NOTIFY saleChanged)
    Q_PROPERTY(int quantity READ quantity WRITE setQuantity NOTIFY saleChanged)
    Q_PROPERTY(double unitPrice READ unitPrice WRITE setUnitPrice NOTIFY saleChanged)
    Q_PROPERTY(double subtotal READ subtotal WRITE setSubtotal NOTIFY saleChanged)
    Q_PROPERTY(double totalAmount READ totalAmount WRITE setTotalAmount NOTIFY saleChanged)
    // The sale as shown.
    Q_PROPERTY(QString dateText READ dateText NOTIFY saleChanged)
    Q_PROPERTY(QString unitPriceText READ unitPriceText NOTIFY saleChanged)
    Q_PROPERTY(QString amountText READ amountText NOTIFY saleChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY saleChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY saleChanged)
    Q_PROPERTY(QString discountText READ discountText CONSTANT)
    // The business information.
    Q_PROPERTY(bool loading READ loading NOTIFY businessChanged)
    Q_PROPERTY(QString businessName READ businessName NOTIFY businessChanged)
    Q_PROPERTY(QString businessPhone READ businessPhone NOTIFY businessChanged)
    Q_PROPERTY(QString businessEmail READ businessEmail NOTIFY businessChanged)
    Q_PROPERTY(QString businessRegistration READ businessRegistration NOTIFY businessChanged)
    Q_PROPERTY(QString businessTIN READ businessTIN NOTIFY businessChanged)
    Q_PROPERTY(QString businessAddress READ businessAddress NOTIFY businessChanged)
    Q_PROPERTY(bool hasLogo READ hasLogo NOTIFY businessChanged)
    // The invoice's contact lines and the receipt's (no registration number or TIN).
    Q_PROPERTY(QStringList contactLines READ contactLines NOTIFY businessChanged)
    Q_PROPERTY(QStringList receiptContactLines READ receiptContactLines NOTIFY businessChanged)
    Q_PROPERTY(bool receiptOpen READ receiptOpen NOTIFY receiptOpenChanged)

public:
    static constexpr qint64 kMaxLogoBytes = 5242880;

    // What the screen works with; tests hand in their own.
    struct Environment {
        shell::Services services;
        std::shared_ptr<LocalPreferences> preferences;
        // Null when the host offers none: printing or sharing then fails with a message.
        std::shared_ptr<printing::Printing> printing;
        std::shared_ptr<printing::ShareSheet> shareSheet;

        // The default app, the host's "pdf_printing" and "sharing" facilities (or those set
        // for testing) and the app-wide message queue.
        static Environment defaultApp();
    };
    // For previews of the view, which creates its screen itself (null: the host's again).
    static void setDefaultFacilitiesForTesting(std::shared_ptr<printing::Printing> printing,
                                               std::shared_ptr<printing::ShareSheet> shareSheet);

    explicit InvoiceScreen(QObject* parent = nullptr);
    explicit InvoiceScreen(Environment environment, QObject* parent = nullptr);
    ~InvoiceScreen() override;

    QString invoiceNumber() const { return m_sale.invoiceNumber; }
    QString customerName() const { return m_sale.customerName; }
    QString customerPhone() const { return m_sale.customerPhone; }
    QString customerEmail() const { return m_sale.customerEmail; }
    QDateTime date() const { return m_sale.date.toQDateTime(); }
    QString productName() const { return m_sale.productName; }
    int quantity() const { return m_sale.quantity; }
    double unitPrice() const { return m_sale.unitPrice; }
    double subtotal() const { return m_sale.subtotal; }
    double totalAmount() const { return m_sale.totalAmount; }
    void setInvoiceNumber(const QString& value);
    void setCustomerName(const QString& value);
    void setCustomerPhone(const QString& value);
    void setCustomerEmail(const QString& value);
    void setDate(const QDateTime& value);
    void setProductName(const QString& value);
    void setQuantity(int value);
    void setUnitPrice(double value);
    void setSubtotal(double value);
    void setTotalAmount(double value);
    // All values at once, with the date at microsecond precision.
    void setSale(invoice::InvoiceSale sale);
    const invoice::InvoiceSale& sale() const { return m_sale; }

    QString dateText() const { return _formatDate(m_sale.date); }
    QString unitPriceText() const { return _formatMoney(m_sale.unitPrice); }
    QString amountText() const { return _formatMoney(m_sale.unitPrice * m_sale.quantity); }
    QString subtotalText() const { return _formatMoney(m_sale.subtotal); }
    QString totalText() const { return _formatMoney(m_sale.totalAmount); }
    QString discountText() const { return _formatMoney(0); }

    bool loading() const { return m_loading; }
    QString businessName() const { return m_business.name; }
    QString businessPhone() const { return m_business.phone; }
    QString businessEmail() const { return m_business.email; }
    QString businessRegistration() const { return m_business.registration; }
    QString businessTIN() const { return m_business.tin; }
    QString businessAddress() const { return m_business.address; }
    bool hasLogo() const { return !m_business.logo.isEmpty(); }
    const invoice::BusinessInformation& business() const { return m_business; }
    QStringList contactLines() const;
    QStringList receiptContactLines() const;
    bool receiptOpen() const { return m_receiptOpen; }

    static QString _formatMoney(double amount) { return invoice::formatMoney(amount); }
    static QString _formatDate(const DateTime& date) { return invoice::formatDate(date); }

    // The documents for a page format, built from the screen's current values.
    [[nodiscard]] QCoro::Task<QByteArray> _generateInvoicePdf(printing::PageFormat format) const;
    [[nodiscard]] QCoro::Task<QByteArray> _generateReceiptPdf(printing::PageFormat format) const;

    // The buttons and the receipt dialog's actions.
    Q_INVOKABLE void _printInvoice();
    Q_INVOKABLE void _showReceipt();
    Q_INVOKABLE void closeReceipt();
    Q_INVOKABLE void _printReceipt();
    Q_INVOKABLE void _shareViaWhatsApp();
    Q_INVOKABLE void _sendViaEmail();

    // The operations behind them, to be awaited; they never throw and may outlive the screen.
    [[nodiscard]] QCoro::Task<void> _loadBusinessInformation();
    [[nodiscard]] QCoro::Task<void> runPrintInvoice();
    [[nodiscard]] QCoro::Task<void> runPrintReceipt();
    [[nodiscard]] QCoro::Task<void> _shareInvoicePdf();
    [[nodiscard]] QCoro::Task<void> runSendViaEmail();

    // The object a download URL names ("…/o/<encoded path>?…"), or "" when it names none.
    static std::string objectPathOfDownloadUrl(const std::string& url);

signals:
    void saleChanged();
    void businessChanged();
    void receiptOpenChanged();

private:
    // Printing of the invoice (A4 flow) or the receipt (one page), with its failure message.
    [[nodiscard]] QCoro::Task<void> runPrintDocument(bool receipt);
    void showMessage(const QString& text) const;

    Environment m_env;
    invoice::InvoiceSale m_sale;
    invoice::BusinessInformation m_business;
    bool m_loading = true;
    bool m_receiptOpen = false;
};

}  // namespace ostrel
