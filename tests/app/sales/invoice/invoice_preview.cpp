// Shows the invoice screen of a seeded sale in a themed window, for a look at it, and writes the
// invoice and receipt PDFs it builds:
//   xvfb-run -a -s "-screen 0 1600x900x24" invoice_preview [--width N] [--height N] [--dark]
//            [--receipt] [--no-logo] [--pdf DIR] [--grab out.png] [--quit-after-ms N]
#include <QtQml/qqmlextensionplugin.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <async/async.h>
#include <async/blocking.h>
#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <cloud/storage.h>
#include <prefs/preferences.h>
#include <printing/recording_doubles.h>

#include "sales/invoice_screen.h"
#include "services/local_preferences.h"

// The app's QML module is linked in as a static plugin, and the QML text in main can import
// Ostrel.App only when the plugin is pulled in here.
Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace {

// Lets the straight-line setup in main use coroutine calls: it blocks until the task has its
// result, with ten seconds as the limit for each call.
template <typename T>
T wait(QCoro::Task<T> task) {
    return async::waitFor(std::move(task), std::chrono::seconds(10));
}

// Paints a 480 by 160 logo, a rounded square with initials and a word to its right, and returns it
// as PNG bytes. It draws text, so a QGuiApplication must exist before the call.
QByteArray drawnLogo() {
    QImage image(480, 160, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. The fill clears them and leaves the area around the
    // drawing see-through, which PNG can store.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor("#1565c0"));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 160, 160), 28, 28);
    p.setPen(Qt::white);
    QFont f("Noto Sans", 64, QFont::Bold);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 160, 160), Qt::AlignCenter, "MN");
    p.setPen(QColor("#1565c0"));
    p.setFont(QFont("Noto Sans", 40, QFont::Bold));
    p.drawText(QRectF(180, 0, 300, 160), Qt::AlignVCenter | Qt::AlignLeft, "Provisions");
    // Painting ends here so that the image is complete and released before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    // Qt has already taken out the options it handles itself, such as -platform, so only the
    // program's own are left.
    const QStringList args = app.arguments();
    // Gives the argument that follows the name, or the fallback when the name is absent or comes
    // last: "--width 900" gives "900", and a lone "--width" at the end gives "1280".
    auto option = [&](const char* name, const QString& fallback) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const int width = option("--width", "1280").toInt();
    const int height = option("--height", "860").toInt();
    const bool dark = args.contains("--dark");
    const QString pdfDir = option("--pdf", "");
    const QString grabPath = option("--grab", "");
    // Zero, which is also what toInt returns for text that is not a number, means no timed exit.
    const int quitAfter = option("--quit-after-ms", "0").toInt();

    // The preferences file lives in a directory that is removed when main returns, so the seeded
    // settings do not stay on the computer.
    QTemporaryDir dir;
    auto store = prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
    prefs::Preferences::setInstanceForTesting(store);
    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    // The screens below are created without an Environment, so the seeded data reaches them
    // through process-wide defaults. These must be in place before the first screen exists, and
    // they share the backend that db and auth write to.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    // The account comes first because its uid names the user document and ends every settings key
    // below.
    const std::string uid =
        wait(auth.createUserWithEmailAndPassword("owner@example.com", "secret123")).uid();
    wait(db.doc("users/" + uid).set(cloud::Map{{"companyId", std::string("mn")}}));
    cloud::Map company{{"name", std::string("Mama Nkechi Provisions")}};
    if (!args.contains("--no-logo")) {
        // Uploaded during onboarding: only logoUrl names it.
        auto object = cloud::Storage(backend->services().storage)
                          .ref("companies/mn/branding/business_logo.png");
        wait(object.putData(drawnLogo(), "image/png"));
        // The URL is asked for once the object is stored, and it must enter the map before the map
        // is moved into the company document. With --no-logo the field stays absent.
        company.set("logoUrl", wait(object.getDownloadURL()));
    }
    wait(db.doc("companies/mn").set(std::move(company)));
    auto prefsStore = ostrel::LocalPreferences::of(store);
    // Each key is a prefix plus the uid. No businessName_ is set, as the name comes from the
    // company document.
    const std::pair<const char*, const char*> settings[] = {
        {"businessPhone_", "0803 555 0142"},
        {"businessEmail_", "hello@mamankechi.ng"},
        {"businessRegistration_", "RC-1043387"},
        {"businessTIN_", "21874455-0001"},
        {"businessAddress_", "14 Ogui Road, Enugu"}};
    for (const auto& [key, value] : settings)
        wait(prefsStore->setString(key + uid, value));

    // The doubles take the print and share requests, so the buttons in the preview reach no real
    // printer or share sheet.
    auto printer = std::make_shared<printing::RecordingPrinting>();
    auto sheet = std::make_shared<printing::RecordingShareSheet>();
    ostrel::InvoiceScreen::setDefaultFacilitiesForTesting(printer, sheet);

    // With --pdf no window is made: a screen is driven directly, its PDFs are written and the
    // program ends without entering the event loop.
    if (!pdfDir.isEmpty()) {
        ostrel::InvoiceScreen screen;
        ostrel::invoice::InvoiceSale sale;
        sale.invoiceNumber = "INV-00127";
        sale.customerName = "Adaeze Okafor";
        sale.customerPhone = "0812 000 4471";
        sale.customerEmail = "adaeze@example.com";
        sale.date = ostrel::DateTime::parse("2025-03-05T10:30:00.000");
        sale.productName = "Kings Vegetable Oil 3L";
        sale.quantity = 3;
        sale.unitPrice = 7250;
        // The totals are given, not worked out here: 3 x 7250 = 21750.
        sale.subtotal = 21750;
        sale.totalAmount = 21750;
        screen.setSale(sale);
        // The PDFs need the business details, so loading must end first. Each nextTick gives the
        // loading work a turn. The screen is passed as a parameter because parameters are kept in
        // the coroutine's frame, while captures stay in the lambda object.
        async::waitFor(
            [](ostrel::InvoiceScreen* s) -> QCoro::Task<void> {
                while (s->loading())
                    co_await async::nextTick();
            }(&screen),
            std::chrono::seconds(10));
        QDir().mkpath(pdfDir);
        const std::pair<const char*, QByteArray> files[] = {
            {"invoice.pdf", wait(screen._generateInvoicePdf(printing::PageFormat::a4()))},
            {"receipt.pdf", wait(screen._generateReceiptPdf(printing::PageFormat::a4()))}};
        for (const auto& [name, bytes] : files) {
            // A failed open or a short write is reported, and the loop goes on to the next file.
            QFile out(QDir(pdfDir).filePath(name));
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                std::fprintf(stderr, "could not write %s\n", name);
        }
        cloud::App::resetDefault();
        return 0;
    }

    QQuickWindow window;
    window.resize(width, height);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The theme and the receipt switch are spliced into the QML source as text. JavaScript counts
    // months from zero, so Date(2025, 2, 5) is 5 March, the date used for the PDFs. With --receipt
    // the timer opens the receipt after 300 ms, ahead of the grab at 1200 ms.
    component.setData(QByteArray(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

Page {
    Material.theme: )") + (dark ? "Material.Dark" : "Material.Light") +
                          R"(
    InvoiceScreenView {
        id: view
        anchors.fill: parent
        invoiceNumber: "INV-00127"
        customerName: "Adaeze Okafor"
        customerPhone: "0812 000 4471"
        customerEmail: "adaeze@example.com"
        date: new Date(2025, 2, 5, 10, 30)
        productName: "Kings Vegetable Oil 3L"
        quantity: 3
        unitPrice: 7250
        subtotal: 21750
        totalAmount: 21750
    }
    Timer {
        interval: 300; running: )" +
                          (args.contains("--receipt") ? "true" : "false") + R"(
        onTriggered: view.invoiceScreen._showReceipt()
    }
    TransientMessageHost {}
}
)",
                      QUrl(QStringLiteral("qrc:/invoicepreview/Host.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    // create() returns null when the QML has errors, and the cast passes null on, so one test
    // covers that and a root that is not an item.
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // This sets only the visual parent; the unique_ptr still owns the item. The size is set once
    // and does not follow later changes of the window.
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    if (!grabPath.isEmpty()) {
        // The delay gives the screen time to load and draw. A grab ends the program by itself, so
        // --quit-after-ms has no effect beside --grab.
        QTimer::singleShot(1200, &window, [&] {
            if (!window.grabWindow().save(grabPath))
                std::fprintf(stderr, "could not write %s\n", qPrintable(grabPath));
            app.quit();
        });
    } else if (quitAfter > 0) {
        QTimer::singleShot(quitAfter, &app, &QGuiApplication::quit);
    }
    const int rc = app.exec();
    // The QML tree goes first, while the engine, the window and the default app it was built on
    // still exist.
    object.reset();
    cloud::App::resetDefault();
    return rc;
}
