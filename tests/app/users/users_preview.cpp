// Shows the company users page over a seeded company for a look (not a test): run under
// xvfb-run. Arguments: [owner|staff|empty|nocompany] [width] [height]
// [list|add|edit|delete|details] [out.png]; with an output file the window is saved there and
// the program ends.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "support/await.h"
#include "support/screen_view_host.h"
#include "users/company_users_screen.h"

// Seeds an in-process backend first, then builds the QML view on top of it, so the screen's first
// load already finds the data. The work runs straight down: account, documents, view, optional
// dialog, then either the event loop or a saved picture. Each mode only changes which documents
// exist; a mode word it doesn't know acts like "empty", with an owner's company and branches but
// no member documents.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const QString mode = argc > 1 ? argv[1] : "owner";
    // toInt gives 0 for text that isn't a number, so the default applies only when the argument is
    // left out.
    const int width = argc > 2 ? QString(argv[2]).toInt() : 1280;
    const int height = argc > 3 ? QString(argv[3]).toInt() : 800;
    const QString show = argc > 4 ? argv[4] : "list";
    const QString out = argc > 5 ? argv[5] : QString();

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("ade@example.com", "secret123"))
            .uid();
    // Waits for each write to finish before returning, so the documents are stored in the order of
    // the calls.
    auto put = [&](const std::string& path, cloud::Map data) {
        testsupport::await(db.doc(path).set(std::move(data)));
    };
    if (mode == "nocompany") {
        put("users/" + uid, {{"role", "owner"}});
    } else {
        put("users/" + uid, {{"companyId", "c1"}, {"role", mode == "staff" ? "staff" : "owner"}});
        put("companies/c1", {{"name", "Ade Stores Ltd"}, {"ownerId", uid}});
        put("companies/c1/branches/b1", {{"name", "Ikeja Main Branch"}});
        put("companies/c1/branches/b2", {{"name", "Yaba Outlet"}});
    }
    if (mode == "owner" || mode == "staff") {
        put("companies/c1/members/" + uid, {{"userId", uid}, {"name", "Ade Bakare"},
                                            {"email", "ade@example.com"}, {"role", "owner"},
                                            {"status", "active"}});
        put("companies/c1/members/m1", {{"name", "Bola Ahmed"}, {"email", "bola@example.com"},
                                        {"role", "manager"}, {"status", "active"},
                                        {"branchId", "b1"}, {"branchName", "Ikeja Main Branch"}});
        // The branchId here is the company's own id, not a branch: this member works at the
        // company itself, so no branchName is stored.
        put("companies/c1/members/m2", {{"name", "Chidi Okafor"}, {"email", "chidi@example.com"},
                                        {"role", "admin"}, {"status", "pending"},
                                        {"branchId", "c1"}});
        // No name and an empty email, to show the row's fallback texts, "Unnamed User" and "No
        // email".
        put("companies/c1/members/m3", {{"email", ""}, {"role", "staff"}, {"status", "pending"}});
    }

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(width, height);
    QString errors;
    // Declared after the engine and the window, so the host is destroyed before both.
    auto host = testsupport::createScreenHost(engine, window,
                                              QStringLiteral("CompanyUsersScreenView.qml"),
                                              &errors);
    if (!host) {
        qWarning() << errors;
        return 1;
    }
    window.show();
    auto* screen = testsupport::hostedScreen<ostrel::CompanyUsersScreen>(host.get());
    // The dialogs below look at members by id, so the page must have left its loading state first.
    testsupport::waitUntil([&] { return screen && screen->page() != "loading"; });
    // The ids m1 and m2 are seeded only in the owner and staff modes. "list", or a word not
    // matched here, opens no dialog.
    if (show == "add")
        screen->_showAddUserDialog();
    else if (show == "edit")
        screen->_showEditUserDialog("m1");
    else if (show == "delete")
        screen->_confirmDeleteUser("m1");
    else if (show == "details")
        screen->_showUserDetails("m2");
    if (out.isEmpty())
        return app.exec();
    // Keeps events running for 800 ms so that an opening dialog can finish its animation and be
    // painted before the grab.
    testsupport::drainEvents(std::chrono::milliseconds(800));
    window.grabWindow().save(out);
    return 0;
}
