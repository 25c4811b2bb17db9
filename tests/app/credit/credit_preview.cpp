// Shows the credit book or an account's details over a seeded company for a look (not a test):
// run under xvfb-run. Arguments: mode (book, search, empty, error, details, detailsEnd, dialog),
// window width, and
// the PNG to write; without a PNG the window stays open.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "credit/credit_account_details_screen.h"
#include "credit/credit_book_screen.h"
#include "models/credit_account.h"
#include "models/credit_entry.h"
#include "models/credit_payment.h"
#include "models/customer.h"
#include "support/await.h"

// Makes a static build link the QML module's plugin; without it the import of Ostrel.App in the
// host below could fail at run time.
Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace {

// The two aliases are the way in for main: "view" gives the loaded book view and "stack" the
// navigator whose current item becomes the details page. Renaming either breaks the property
// lookups there.
constexpr const char* kHost = R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App
ApplicationWindow {
    visible: true
    property alias view: loader.item
    property alias stack: navigator
    Page {
        anchors.fill: parent
        Material.theme: AppTheme.dark ? Material.Dark : Material.Light
        Material.primary: AppTheme.colors.primary
        Material.accent: AppTheme.colors.primary
        Material.background: AppTheme.colors.surface
        Material.foreground: AppTheme.colors.onSurface
        StackView {
            id: navigator
            anchors.fill: parent
            initialItem: Item {
                Loader { id: loader; anchors.fill: parent; source: "qrc:/Ostrel/App/credit/CreditBookScreenView.qml" }
            }
        }
        TransientMessageHost {}
    }
})";

// Pads day and hour to two digits, as the date format needs: day(1) gives 2025-03-01T10:15:00. The
// day is not checked, so it must exist in March.
ostrel::DateTime day(int d, int hour = 10) {
    return ostrel::DateTime::parse(QString("2025-03-%1T%2:15:00")
                                       .arg(d, 2, 10, QChar('0'))
                                       .arg(hour, 2, 10, QChar('0'))
                                       .toStdString());
}

// Writes under company c1, the one named in the profile that main stores. Each write is awaited,
// so all the data is there before a screen loads.
void seed(cloud::Firestore& db) {
    struct Seed {
        const char* name;
        const char* phone;
        double credit;
        double paid;
    };
    // Each row shows a different look: part paid with 29,999.50 left, paid in full, no phone with
    // a sum of doubles, a long name overpaid by 600, and a small debt.
    const Seed seeds[] = {{"Ada Obi", "08031112222", 45000, 15000.5},
                          {"Musa Bello", "07065554444", 12500, 12500},
                          {"Chinedu Okafor", "", 99.99 + 99.99 + 99.99, 0},
                          {"Funke Adeyemi-Williams Trading Company", "09080001111", 2000, 2600},
                          {"Bola Ade", "08120003333", 780.4, 100}};
    // Raised before use, so the first row becomes cust1, the account that gets the address,
    // entries and payments below.
    int i = 0;
    for (const auto& s : seeds) {
        const std::string id = "cust" + std::to_string(++i);
        ostrel::CreditAccount account(ostrel::CreditAccount::Fields{
            .id = id, .customerId = id, .customerName = s.name, .customerPhone = s.phone,
            .branchId = "", .totalCredit = s.credit, .totalPaid = s.paid,
            .createdAt = day(1), .updatedAt = day(1)});
        const std::string path = "companies/c1/creditAccounts/" + id;
        testsupport::await(db.doc(path).set(account.toMap()));
    }
    testsupport::await(db.doc("companies/c1/customers/cust1")
                           .set(ostrel::Customer(ostrel::Customer::Fields{
                                    .id = "cust1", .name = "Ada Obi",
                                    .address = "12 Marina Road, Lagos Island"})
                                    .toMap()));
    const char* products[] = {"Rice 50kg", "", "Palm Oil 5L", "Garri"};
    // Odd rows have no due date, and row 1 lacks the product name and invoice too. Row 2, for
    // example, is 3 × 11,250 = 33,750, dated the 4th and due on the 22nd.
    for (int e = 0; e < 4; ++e) {
        ostrel::CreditEntry entry(ostrel::CreditEntry::Fields{
            .id = "s" + std::to_string(e),
            .invoiceNumber = e == 1 ? "" : "INV-2025-00000" + std::to_string(e + 1),
            .productName = products[e], .quantity = 1 + e, .unitPrice = 11250,
            .totalAmount = 11250.0 * (1 + e), .date = day(2 + e),
            .dueDate = e % 2 ? std::nullopt : std::optional(day(20 + e))});
        testsupport::await(db.doc("companies/c1/creditAccounts/cust1/entries/" + entry.id())
                               .set(entry.toMap()));
    }
    // The two amounts, 10,000 and 5,000.50, add up to the 15,000.50 paid in the first seeded
    // account; the second has no note.
    for (int p = 0; p < 2; ++p) {
        ostrel::CreditPayment payment(ostrel::CreditPayment::Fields{
            .id = "p" + std::to_string(p), .creditAccountId = "cust1", .amount = p ? 5000.5 : 10000,
            .date = day(6 + p), .note = p ? "" : "Cash at the counter"});
        testsupport::await(db.doc("companies/c1/creditAccounts/cust1/payments/" + payment.id())
                               .set(payment.toMap()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Qt Quick Controls needs the style before any QML that imports the controls is loaded.
    QQuickStyle::setStyle("Material");
    const QString mode = argc > 1 ? argv[1] : "book";
    // Text that is not a number gives a width of 0, since toInt reports no error here.
    const int width = argc > 2 ? QString(argv[2]).toInt() : 1280;
    const QString out = argc > 3 ? argv[3] : QString();

    cloud::embedded::EmbeddedOptions options;
    // A cheap hash is enough for an account that exists just for this run, and it shortens the
    // start.
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    // The host QML is handed no backend, so the default app has to be in place before the
    // component is created.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("o@example.com", "secret123")).uid();
    // Error mode leaves the company out of the profile, so the book has no company to load
    // accounts for.
    cloud::Map profile{{"role", "owner"}};
    if (mode != "error")
        profile.set("companyId", cloud::Value("c1"));
    testsupport::await(db.doc("users/" + uid).set(profile));
    if (mode != "empty")
        seed(db);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The text comes from memory; the URL serves as its base address and as the name in error
    // messages.
    component.setData(kHost, QUrl(QStringLiteral("qrc:/creditpreview/Host.qml")));
    // Declared after the engine and so destroyed before it, which QML objects need.
    std::unique_ptr<QObject> object(component.create());
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    // Also null when the component failed to load, in which case the error text tells why.
    if (!window) {
        qWarning() << component.errorString();
        return 1;
    }
    window->resize(width, 860);

    auto* view = window->property("view").value<QObject*>();
    auto* book = qobject_cast<ostrel::CreditBookScreen*>(view->property("screen").value<QObject*>());
    if (mode == "search") {
        // Waits for the rows first, so the search has something to filter. "080" occurs in two of
        // the seeded phone numbers.
        testsupport::waitUntil([&] { return book->status() == "loaded"; });
        book->setSearchText("080");
    }
    if (mode.startsWith("details") || mode == "dialog") {
        testsupport::waitUntil([&] { return book->status() == "loaded"; });
        // Opens the first row; the pause lets the navigator push the details page, which is then
        // its current item.
        book->openAccount(0);
        testsupport::drainEvents(std::chrono::milliseconds(300));
        if (mode == "detailsEnd") {
            auto* stack = window->property("stack").value<QObject*>();
            auto* page = stack->property("currentItem").value<QObject*>();
            testsupport::drainEvents(std::chrono::milliseconds(300));
            // Called by name because the scroller is a QML item without a C++ type here. If it is
            // not found, the picture shows the top of the page.
            if (auto* scroller = page->findChild<QObject*>("detailsScroller"))
                QMetaObject::invokeMethod(scroller, "positionViewAtEnd");
        }
        if (mode == "dialog") {
            auto* stack = window->property("stack").value<QObject*>();
            auto* page = stack->property("currentItem").value<QObject*>();
            auto* details = qobject_cast<ostrel::CreditAccountDetailsScreen*>(
                page->property("screen").value<QObject*>());
            testsupport::drainEvents(std::chrono::milliseconds(300));
            details->_recordPayment();
            // No seeded account owes as much as 99,999, so the amount is refused and the dialog
            // stays open with its error, ready for the picture.
            details->savePayment("99999", "");
            testsupport::drainEvents(std::chrono::milliseconds(500));
            // The call above went past the text field, so the field is filled here to match the
            // error shown.
            if (auto* field = window->findChild<QObject*>("amountField"))
                field->setProperty("text", "99999");
        }
    }
    if (!out.isEmpty()) {
        // The wait gives animations and the first frames time to finish. The timer fires inside
        // app.exec below, so the captured locals are still alive.
        QTimer::singleShot(1500, [&] {
            window->grabWindow().save(out);
            app.quit();
        });
    }
    return app.exec();
}
