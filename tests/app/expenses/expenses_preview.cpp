// Shows the expenses page over a few seeded expenses, for a look at it (not a test):
//   xvfb-run -a -s "-screen 0 1600x900x24" expenses_preview [--role owner|manager]
//            [--count N] [--width W] [--add] [--grab out.png]
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <async/blocking.h>
#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "expenses/expenses_screen.h"
#include "expenses_view_host.h"
#include "models/business_expense.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const QStringList args = app.arguments();
    // Returns the argument after the name unchanged, or the fallback when the name is absent or
    // last. Numbers pass through as text too, so their defaults are strings.
    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const int count = option("--count", "6").toInt();
    const int width = option("--width", "1000").toInt();
    const std::string role = option("--role", "owner").toStdString();
    const QString grabPath = option("--grab", "");

    cloud::embedded::EmbeddedOptions options;
    // The account below exists just for this preview, so its password needs no costly hash.
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    // The page is given no backend of its own; the default app has to be in place before the host
    // creates it.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        async::waitFor(auth.createUserWithEmailAndPassword("ngozi@example.com", "secret123")).uid();
    cloud::Map profile{{"companyId", "c1"}, {"role", role}};
    // Any role but owner and admin is tied to one branch, so `--role manager` shows the page as a
    // member of b0 sees it.
    if (role != "owner" && role != "admin") {
        profile.set("branchId", "b0");
        profile.set("branchName", "Ikeja");
    }
    async::waitFor(db.doc("users/" + uid).set(std::move(profile)));
    async::waitFor(db.doc("companies/c1").set(cloud::Map{{"companyName", "Mama Nkechi Stores"}}));
    const char* branches[] = {"Ikeja", "Yaba", "Lekki"};
    for (int b = 0; b < 3; ++b)
        async::waitFor(db.doc("companies/c1/branches/b" + std::to_string(b))
                           .set(cloud::Map{{"name", std::string(branches[b])}}));
    struct Sample {
        const char* title;
        const char* category;
        double amount;
        const char* notes;
    };
    // Picked with `i % 6` below, so a changed number of rows needs that 6 changed too. Empty notes
    // and an amount with a fraction are included to show those layouts.
    const Sample samples[] = {
        {"Diesel for generator", "Fuel", 18500, "20 litres from the filling station on Allen Avenue"},
        {"Shop rent (March)", "Rent", 250000, ""},
        {"Bus fare to the market", "Transport", 1200.5, "Two trips"},
        {"PHCN prepaid units", "Electricity", 15000, "Meter 0451"},
        {"Fixing the freezer door", "Repairs", 7800, "Mechanic: Tunde"},
        {"Monthly data bundle", "Internet", 9000, ""},
    };
    auto batch = db.batch();
    for (int i = 0; i < count; ++i) {
        const Sample& s = samples[i % 6];
        const std::string id = std::to_string(1741180000000LL + i);
        // Every third expense goes to b1 and the others to b0: of the default six, numbers 2 and 5
        // are Yaba's, and Lekki has none.
        ostrel::BusinessExpense e({.id = id,
                                   .title = s.title,
                                   .category = s.category,
                                   .amount = s.amount,
                                   .notes = s.notes,
                                   .date = ostrel::DateTime::now(),
                                   .branchId = "b" + std::to_string(i % 3 == 2 ? 1 : 0)});
        batch.set(db.doc("companies/c1/expenses/" + id), e.toMap());
    }
    // Finished before the page is created, so that its first load already finds the expenses.
    async::waitFor(batch.commit());

    // Engine and window are declared before the host, so they are destroyed after it.
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(width, 760);
    QString errors;
    auto host = expensestest::createExpensesHost(engine, window, &errors);
    if (!host) {
        std::fprintf(stderr, "%s\n", qPrintable(errors));
        return 1;
    }
    window.show();
    if (args.contains("--add")) {
        // Waits a fixed time for the page to load, not for a signal. The captured locals live
        // until app.exec() returns.
        QTimer::singleShot(1200, [&] { expensestest::screenOf(host.get())->_addExpense(); });
    }
    if (!grabPath.isEmpty()) {
        // Later than the 1200 ms above, so with both options the picture is taken after the add
        // action has started. The program quits even if saving fails.
        QTimer::singleShot(2500, [&] {
            if (!window.grabWindow().save(grabPath))
                std::fprintf(stderr, "could not write %s\n", qPrintable(grabPath));
            app.quit();
        });
    }
    return app.exec();
}
