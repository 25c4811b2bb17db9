// Shows the reports page over a seeded company for a look (not a test): run under xvfb-run and
// grab the window. Arguments: "empty" for a staff member without a branch, a width, and a
// branch to open.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "models/business_expense.h"
#include "models/business_transaction.h"
#include "models/customer.h"
#include "reports_view_host.h"
#include "support/await.h"

// Opens an embedded backend, creates an account, writes its user document, branches, sales,
// expenses and customers, waiting for each write, then builds the reports page in a window and
// runs the event loop. The arguments are positional, so a branch can be opened only when the first
// two are given too. Timers set before app.exec() do the rest: the branch opens after 1.5 s, and
// with OSTREL_SHOT set the page scrolls at 3 s, is grabbed half a second later and the program
// quits.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const bool empty = argc > 1 && QString(argv[1]) == "empty";
    // toInt() gives 0 for text that is not a number; 1280 applies only when the argument is
    // absent.
    const int width = argc > 2 ? QString(argv[2]).toInt() : 1280;
    const QString open = argc > 3 ? QString(argv[3]) : QString();

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("o@example.com", "secret123")).uid();
    // Neither account gets a branch. The data below is written in both modes, so the role alone
    // makes the difference.
    testsupport::await(db.doc("users/" + uid)
                           .set(empty ? cloud::Map{{"companyId", "c1"}, {"role", "staff"}}
                                      : cloud::Map{{"companyId", "c1"}, {"role", "owner"}}));
    testsupport::await(db.doc("companies/c1/branches/b1").set(cloud::Map{{"name", "Ikeja"}}));
    testsupport::await(db.doc("companies/c1/branches/b2").set(cloud::Map{{"name", "Yaba"}}));
    testsupport::await(db.doc("companies/c1/branches/b3").set(cloud::Map{{"name", "Lekki"}}));
    const char* names[] = {"Rice 50kg", "Beans", "Palm Oil 5L", "Garri", "Sugar"};
    const char* customers[] = {"Ada Obi", "Musa Bello", "Chinedu Okafor", "Funke Ade"};
    // Sales cycle through all four entries, expenses through the first two. "c1" is the company's
    // own id and "" is no branch; b3 gets neither sales nor expenses.
    const char* branches[] = {"b1", "b2", "c1", ""};
    const int64_t now = ostrel::DateTime::now().microsecondsSinceEpoch() / 1000;
    for (int i = 0; i < 40; ++i) {
        // Half-hour steps in milliseconds, oldest first: i = 0 lies 20 hours back and i = 39 half
        // an hour, so the sales can straddle midnight. The time is also the id, which keeps ids
        // distinct.
        const int64_t at = now - (40 - i) * 1800000LL;
        // For i = 6: customer 2 (Chinedu Okafor), product 1 (Beans), quantity 7 at 260.0, total
        // 1820.0, branch "c1".
        ostrel::BusinessTransaction s(ostrel::BusinessTransaction::Fields{
            .id = std::to_string(at),
            .customerId = "cust" + std::to_string(i % 4),
            .customerName = customers[i % 4],
            .productId = "p" + std::to_string(i % 5),
            .productName = names[i % 5],
            .quantity = 1 + i % 7,
            .unitPrice = 250.0 + 10 * (i % 5),
            .totalAmount = (1 + i % 7) * (250.0 + 10 * (i % 5)),
            .date = ostrel::DateTime::fromMicrosecondsSinceEpoch(at * 1000),
            .branchId = branches[i % 4],
        });
        testsupport::await(db.doc("companies/c1/transactions/" + s.id()).set(s.toMap()));
    }
    const char* titles[] = {"Diesel", "Shop rent", "", "Transport"};
    for (int i = 0; i < 4; ++i) {
        const int64_t at = now - i * 3600000LL;
        // Amounts are 1500.5, 3000.5, 4500.5 and 6000.5; the third expense has an empty title.
        ostrel::BusinessExpense e(ostrel::BusinessExpense::Fields{
            .id = std::to_string(at),
            .title = titles[i],
            .category = i % 2 ? "Rent" : "Utilities",
            .amount = 1500.0 * (i + 1) + 0.5,
            .date = ostrel::DateTime::fromMicrosecondsSinceEpoch(at * 1000),
            .branchId = branches[i % 2],
        });
        testsupport::await(db.doc("companies/c1/expenses/" + e.id()).set(e.toMap()));
    }
    for (int i = 0; i < 7; ++i)
        testsupport::await(
            db.doc("companies/c1/customers/c" + std::to_string(i))
                .set(ostrel::Customer(ostrel::Customer::Fields{.id = "c" + std::to_string(i),
                                                               .name = "Customer",
                                                               .createdAt = ostrel::DateTime::now(),
                                                               .branchId = "b1"})
                         .toMap()));

    // Locals are destroyed in reverse order, so the engine and the window outlive the host built
    // on them.
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(width, 900);
    QString errors;
    auto host = reportstest::createReportsHost(engine, window, &errors);
    if (!host) {
        qWarning() << errors;
        return 1;
    }
    // Being set is enough: even an empty value turns the dark theme on.
    if (qEnvironmentVariableIsSet("OSTREL_DARK"))
        host->setProperty("darkTheme", true);
    window.show();
    if (!open.isEmpty()) {
        // Capturing by reference works because main stays in app.exec() while the timers fire.
        QTimer::singleShot(1500, [&] {
            if (auto* screen = reportstest::screenOf(host.get()))
                screen->toggleBranch(open);
        });
    }
    const QString shot = qEnvironmentVariable("OSTREL_SHOT");
    if (!shot.isEmpty()) {
        QTimer::singleShot(3000, [&] {
            if (auto* view = reportstest::viewOf(host.get())) {
                // Scroll to the part asked for, if any.
                if (auto* page = view->findChild<QObject*>("reportsPage"))
                    page->setProperty("contentY", qEnvironmentVariableIntValue("OSTREL_SCROLL"));
            }
            // Leaves time for the scrolled page to be drawn before the grab. An unset
            // OSTREL_SCROLL reads as 0, the top.
            QTimer::singleShot(500, [&] {
                window.grabWindow().save(shot);
                app.quit();
            });
        });
    }
    return app.exec();
}
