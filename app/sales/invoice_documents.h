#pragma once

// The invoice and receipt documents of one sale, as PDF bytes: plain functions of the sale's
// values, the business information and the document fonts, so that they are built (and tested)
// without a window.

#include <QByteArray>
#include <QString>

#include <printing/document_fonts.h>
#include <printing/page_format.h>

#include "models/date_time.h"

namespace ostrel::invoice {

// What heads the invoice.
struct BusinessInformation {
    QString name = QStringLiteral("Your Business Name");
    QString phone;
    QString email;
    QString registration;
    QString tin;
    QString address;
    // Empty: no logo.
    QByteArray logo;
};

// The sale's values handed to the invoice screen.
struct InvoiceSale {
    QString invoiceNumber = QStringLiteral("INV-");
    QString customerName;
    QString customerPhone;
    QString customerEmail;
    DateTime date;
    QString productName;
    int quantity = 0;
    double unitPrice = 0;
    double subtotal = 0;
    double totalAmount = 0;
};

// "₦" + two decimals, no thousands separator.
QString formatMoney(double amount);
// dd/MM/yyyy.
QString formatDate(const DateTime& date);

// A flowing document on `format` with a 32-point margin; more pages when it is longer.
QByteArray buildInvoicePdf(const InvoiceSale& sale, const BusinessInformation& business,
                           const printing::DocumentFonts& fonts,
                           const printing::PageFormat& format);
// One page of `format` with a 24-point margin; no registration number or TIN.
QByteArray buildReceiptPdf(const InvoiceSale& sale, const BusinessInformation& business,
                           const printing::DocumentFonts& fonts,
                           const printing::PageFormat& format);

// "Invoice-" + number and "Receipt-" + number; the shared file "Invoice-" + number + ".pdf".
QString invoiceJobName(const QString& invoiceNumber);
QString receiptJobName(const QString& invoiceNumber);
QString invoiceFileName(const QString& invoiceNumber);
// The text that goes with a shared invoice.
QString shareText(const QString& invoiceNumber, const QString& customerName);

}  // namespace ostrel::invoice
