/*
 * Prints through Qt's print dialog: the page format the user accepted goes to the caller's layout
 * operation, and the resulting PDF goes to a file or to the lp command. It also downloads font
 * faces, where a missing service or a failed request gives nullopt. Dialog and download suspend
 * the coroutine until a Qt signal resolves a OneShot, so the event loop runs on; handing the PDF
 * to lp blocks the thread instead.
 */
#include "printing/system_printing.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <memory>

#include "async/async.h"

namespace printing {
namespace {

// fullRect() is the whole sheet with its orientation applied, margins included. A 20 mm margin
// comes out as about 56.69 points.
PageFormat formatOf(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const QRectF page = layout.fullRect(QPageLayout::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    PageFormat format;
    format.width = page.width();
    format.height = page.height();
    format.marginLeft = margins.left();
    format.marginTop = margins.top();
    format.marginRight = margins.right();
    format.marginBottom = margins.bottom();
    return format;
}

// A PDF goes to a file as it is; to a printer through the print spooler, which takes PDF.
void deliver(QPrinter& printer, const QByteArray& pdf, const std::string& jobName) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        QFile file(printer.outputFileName());
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            throw PrintingError("The document could not be written to " +
                                printer.outputFileName().toStdString() + ".");
        return;
    }
    // Two copies of "Report" for a printer "Office" give: lp -t Report -n 2 -d Office. No file is
    // named, so lp reads the PDF from its standard input, and without a printer name it uses its
    // default destination.
    QProcess spooler;
    QStringList arguments{QStringLiteral("-t"), QString::fromStdString(jobName),
                          QStringLiteral("-n"), QString::number(std::max(1, printer.copyCount()))};
    if (!printer.printerName().isEmpty())
        arguments << QStringLiteral("-d") << printer.printerName();
    spooler.start(QStringLiteral("lp"), arguments);
    if (!spooler.waitForStarted(5000))
        throw PrintingError("The print spooler could not be started.");
    spooler.write(pdf);
    // Marks the end of the input. Without it lp would go on waiting for more and the wait below
    // would run out.
    spooler.closeWriteChannel();
    // Waits up to 30 seconds. If the time runs out, the process is killed when `spooler` is
    // destroyed, and the message holds whatever lp had printed by then.
    if (!spooler.waitForFinished(30000) || spooler.exitCode() != 0)
        throw PrintingError(
            "The printer refused the job: " +
            QString::fromLocal8Bit(spooler.readAllStandardError()).trimmed().toStdString());
}

class SystemPrinting final : public Printing {
public:
    SystemPrinting(QUrl service, std::chrono::milliseconds timeout)
        : m_service(std::move(service)), m_timeout(timeout) {}

    QCoro::Task<void> layoutPdf(std::string jobName, LayoutOperation layout) override {
        // A widget dialog needs a QApplication; with a plain QGuiApplication Qt would abort the
        // program, so this becomes an exception the caller can handle.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw PrintingError("The print dialog cannot be shown by this program.");
        // The dialog writes the user's choices into this printer through a raw pointer, so it is
        // kept until the layout and the delivery have read them.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(QString::fromStdString(jobName));
        printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
        // The window that had the keyboard gets it back when the dialog goes: without a window
        // manager to hand it back (and with some that do not), it would stay with no window and
        // the page's keys (Escape, Alt+Left) would do nothing until the user clicked it.
        QPointer<QWindow> owner = QGuiApplication::focusWindow();
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
        dialog->setWindowTitle(QStringLiteral("Print ") + QString::fromStdString(jobName));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        async::OneShot<bool> answer;
        QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) mutable {
            answer.resolve(result == QDialog::Accepted);
        });
        // open() returns at once, unlike exec(), so no nested event loop runs while the coroutine
        // waits.
        dialog->open();
        const bool accepted = co_await answer;
        // The owner may have been closed while the dialog was up; the QPointer is then null.
        if (owner)
            owner->requestActivate();
        if (!accepted)
            co_return;
        auto building = layout(formatOf(*printer));
        const QByteArray pdf = co_await std::move(building);
        deliver(*printer, pdf, jobName);
    }

    QCoro::Task<std::optional<QByteArray>> fetchFont(Face face) override {
        if (!m_service.isValid() || m_service.isEmpty())
            co_return std::nullopt;
        // One manager, made for the first download, serves the later ones as well.
        if (!m_network)
            m_network = std::make_shared<QNetworkAccessManager>();
        const char* file = face == Face::Bold     ? "NotoSans-Bold.ttf"
                           : face == Face::Italic ? "NotoSans-Italic.ttf"
                                                  : "NotoSans-Regular.ttf";
        // resolved() replaces what follows the last slash, so the service address has to end in
        // one: "fonts/" gives "fonts/NotoSans-Bold.ttf", while "fonts" would give
        // "NotoSans-Bold.ttf" beside it.
        QNetworkRequest request(m_service.resolved(QUrl(QString::fromLatin1(file))));
        // A transfer that stalls this long is aborted and finishes with an error, which gives
        // nullopt. The default of 4 seconds is passed as 4000.
        request.setTransferTimeout(static_cast<int>(m_timeout.count()));
        QPointer<QNetworkReply> reply = m_network->get(request);
        async::OneShot<std::optional<QByteArray>> result;
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, result]() mutable {
            if (reply->error() == QNetworkReply::NoError)
                result.resolve(reply->readAll());
            else
                result.resolve(std::nullopt);
            // Deferred, since the reply is still emitting its signal. The bytes were read out
            // before, so the coroutine needs the reply no more.
            reply->deleteLater();
        });
        std::optional<QByteArray> bytes = co_await result;
        co_return bytes;
    }

private:
    QUrl m_service;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<QNetworkAccessManager> m_network;
};

}  // namespace

// When the variable is unset the URL is empty, and fetchFont() then returns nullopt without
// touching the network.
QUrl defaultFontServiceUrl() {
    return QUrl(qEnvironmentVariable("OSTREL_FONT_SERVICE_URL"));
}

std::shared_ptr<Printing> createSystemPrinting(QUrl fontService,
                                               std::chrono::milliseconds fontTimeout) {
    return std::make_shared<SystemPrinting>(std::move(fontService), fontTimeout);
}

}  // namespace printing
