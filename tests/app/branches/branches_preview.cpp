// Shows the branches page over a seeded company for a look (not a test): run under xvfb-run.
// Arguments: [owner|staff|empty] [width] [height] [list|add|edit|delete|overview] [out.png];
// with an output file the window is saved there and the program ends.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "branches_view_host.h"
#include "support/await.h"

// Works in three stages: an in-process backend becomes the default app, a signed-in user and
// sample records are written to it, and the hosted view is then shown in a window. The seeding
// calls block through testsupport::await, so the records are in the store before the screen is
// created. Once the list has loaded, the fourth argument selects a dialog, which is opened by
// calling the screen's own methods. The fifth argument decides whether the event loop runs until
// the window closes or one picture is saved.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    // The arguments are positional, so naming an output file means giving the four before it as
    // well.
    const QString mode = argc > 1 ? argv[1] : "owner";
    const int width = argc > 2 ? QString(argv[2]).toInt() : 1280;
    const int height = argc > 3 ? QString(argv[3]).toInt() : 800;
    const QString show = argc > 4 ? argv[4] : "list";
    const QString out = argc > 5 ? argv[5] : QString();

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    // Declared before the engine, window and host, so it is destroyed after them and the screen
    // never outlives its store.
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    // The uid names the users document written next, which ties this account to company c1 and its
    // role.
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("o@example.com", "secret123")).uid();
    // Only "staff" changes the role; "empty" signs in as an owner too, so its page has the owner's
    // controls.
    const std::string role = mode == "staff" ? "staff" : "owner";
    testsupport::await(db.doc("users/" + uid).set(cloud::Map{{"companyId", "c1"}, {"role", role}}));
    auto put = [&](const std::string& path, cloud::Map data) {
        testsupport::await(db.doc(path).set(std::move(data)));
    };
    if (mode != "empty") {
        // Spaces the creation times one minute apart, so that the order by age is definite: at(1)
        // ends in 060000 and at(2) in 120000.
        const auto at = [](int m) {
            return cloud::Timestamp::fromMillisecondsSinceEpoch(1772700000000LL + m * 60000LL);
        };
        put("companies/c1/branches/b1", {{"id", "b1"},
                                         {"name", "Ikeja Main Branch"},
                                         {"address", "12 Allen Avenue, Ikeja, Lagos"},
                                         {"phone", "0801 234 5678"},
                                         {"email", "ikeja@example.com"},
                                         {"status", "active"},
                                         {"createdAt", at(1)}});
        put("companies/c1/branches/b2", {{"id", "b2"},
                                         {"name", "Yaba Outlet"},
                                         {"address", "3 Herbert Macaulay Way"},
                                         {"phone", ""},
                                         {"email", ""},
                                         {"status", "Inactive"},
                                         {"createdAt", at(2)}});
        // Has neither name nor status, which brings out the fallbacks "Unnamed Branch" and
        // "ACTIVE" on its card.
        put("companies/c1/branches/b3", {{"id", "b3"}, {"createdAt", at(3)}});
        put("companies/c1/members/m1", {{"name", "Bola Ahmed"},
                                        {"email", "bola@example.com"},
                                        {"role", "manager"},
                                        {"branchId", "b1"}});
        put("companies/c1/members/m2", {{"email", "ade@example.com"},
                                        {"role", "admin"},
                                        {"status", "pending"},
                                        {"branchId", "b1"}});
        put("companies/c1/customers/k1",
            {{"name", "Tunde Bakare"}, {"phone", "0809 111 2222"}, {"branchId", "b1"}});
        // Keeps its branchId although it is marked deleted, so the overview of b1 meets both kinds
        // of customer.
        put("companies/c1/customers/k2",
            {{"name", "Funke Ade"}, {"isDeleted", true}, {"branchId", "b1"}});
    }

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(width, height);
    QString errors;
    auto host = branchestest::createBranchesHost(engine, window, &errors);
    if (!host) {
        qWarning() << errors;
        return 1;
    }
    window.show();
    auto* screen = branchestest::screenOf(host.get());
    testsupport::waitUntil(
        [&] { return screen && screen->listState() != "waiting" && !screen->loading(); });
    // Any other word, "list" included, matches no branch here and leaves the plain list on show.
    if (show == "add")
        screen->_showBranchDialog();
    else if (show == "edit")
        screen->_showBranchDialog("b2");
    else if (show == "delete")
        screen->_deleteBranch("b1");
    else if (show == "overview")
        screen->_showBranchOverview("b1");
    if (out.isEmpty())
        return app.exec();
    // The event loop does not run on this path, so events are handled here for 800 ms to let a
    // dialog finish opening before the picture is taken.
    testsupport::drainEvents(std::chrono::milliseconds(800));
    window.grabWindow().save(out);
    return 0;
}
