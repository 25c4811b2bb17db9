// The view offscreen: it loads without a QML warning, lists the members, and opens each dialog
// for an owner; a member of another role gets no owner controls.
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/screen_view_host.h"
#include "users_fixture.h"

namespace {

// A Qt message handler is a plain function and can't capture the fixture, so the running test's
// list is reached through this pointer. It is null outside a test.
QStringList* g_warnings = nullptr;
// Keeps warnings and the more serious types and drops debug and info. Nothing is passed on to the
// earlier handler, so messages show up only through the test's own output.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

// Searches depth first and returns the first match, or null. A hidden item ends the search of its
// whole subtree, so a control inside a hidden parent counts as not found.
QQuickItem* findVisible(QQuickItem* root, const QString& name) {
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (auto* child : root->childItems()) {
        if (auto* found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// Unlike the search above, it goes on below a match, so nested items of the same name are counted
// too.
int countVisible(QQuickItem* root, const QString& name) {
    if (!root->isVisible())
        return 0;
    int n = root->objectName() == name ? 1 : 0;
    for (auto* child : root->childItems())
        n += countVisible(child, name);
    return n;
}

class UsersViewTest : public userstest::UsersFixture {
protected:
    // Installed before a test body creates its engine, so warnings from loading the QML are caught
    // as well.
    UsersViewTest() {
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    // The earlier handler goes back first; only then is the pointer cleared and the list
    // destroyed.
    ~UsersViewTest() override {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    // The caller must keep the returned host for as long as it uses the screen, and must declare
    // engine and window before it so that they are destroyed after it. On failure the screen is
    // set to null, which the tests check before going on.
    std::unique_ptr<QQuickItem> load(QQmlEngine& engine, QQuickWindow& window,
                                     ostrel::CompanyUsersScreen** screen) {
        window.resize(1000, 700);
        QString errors;
        auto host = testsupport::createScreenHost(engine, window,
                                                  QStringLiteral("CompanyUsersScreenView.qml"),
                                                  &errors);
        EXPECT_TRUE(host) << errors.toStdString();
        window.show();
        *screen = testsupport::hostedScreen<ostrel::CompanyUsersScreen>(host.get());
        EXPECT_TRUE(*screen) << warnings.join("\n").toStdString();
        if (*screen)
            EXPECT_TRUE(testsupport::waitUntil([&] { return (*screen)->page() != "loading"; }));
        // Leaving "loading" only changes the page; the items for it still need the event loop
        // before they can be counted.
        testsupport::drainEvents();
        return host;
    }

    QStringList warnings;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(UsersViewTest, OwnerPageAndDialogsWithoutWarnings) {
    seedOwnerCompany();
    put(memberPath("m1"), {{"name", "Bola"}, {"email", "bola@example.com"}, {"role", "manager"},
                           {"status", "pending"}, {"branchId", "b1"}});
    QQmlEngine engine;
    QQuickWindow window;
    ostrel::CompanyUsersScreen* screen = nullptr;
    auto host = load(engine, window, &screen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->page(), "members");
    QQuickItem* root = window.contentItem();
    // The owner's own card and that of m1.
    EXPECT_EQ(countVisible(root, "companyUserCard"), 2);
    // Only the member's row has the actions.
    EXPECT_EQ(countVisible(root, "editButton"), 1);
    EXPECT_TRUE(findVisible(root, "addUserButton"));

    screen->_showAddUserDialog();
    testsupport::drainEvents();
    EXPECT_TRUE(findVisible(window.contentItem(), "emailField") ||
                window.activeFocusItem() != nullptr);
    screen->closeAddUserDialog();
    // Each dialog gets a turn of the event loop while open, because its bindings run then and only
    // then can their warnings reach the list.
    screen->_showEditUserDialog("m1");
    testsupport::drainEvents();
    screen->closeEditUserDialog();
    screen->_confirmDeleteUser("m1");
    testsupport::drainEvents();
    screen->cancelDelete();
    screen->_showUserDetails("m1");
    testsupport::drainEvents();
    screen->closeUserDetails();
    testsupport::drainEvents();
    // Narrower than the 1000 pixels used so far, so the layout for less width is checked for
    // warnings too.
    window.resize(600, 700);
    testsupport::drainEvents();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(UsersViewTest, OtherRolesAndNoCompanyPagesWithoutWarnings) {
    const std::string uid = signIn("owner@example.com");
    // Without a companyId the page must offer to create a company.
    put("users/" + uid, {{"role", "owner"}});
    QQmlEngine engine;
    QQuickWindow window;
    ostrel::CompanyUsersScreen* screen = nullptr;
    auto host = load(engine, window, &screen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->page(), "createCompany");
    EXPECT_TRUE(findVisible(window.contentItem(), "createCompanyButton"));
    // The same view is moved to the member list by a reload, so the change between pages is also
    // covered by the warnings check.
    put("users/" + uid, {{"role", "staff"}, {"companyId", userstest::kCompany}});
    testsupport::await(screen->_loadCompanyUsers());
    testsupport::drainEvents();
    EXPECT_EQ(screen->page(), "members");
    EXPECT_FALSE(findVisible(window.contentItem(), "addUserButton"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
