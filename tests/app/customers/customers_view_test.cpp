// The view offscreen: it loads without a QML warning, lists the customers and opens each dialog.
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include "customers_fixture.h"
#include "customers_view_host.h"
#include "support/typing.h"

using customerstest::customer;

namespace {

// With OSTREL_SHOT_DIR set (under xvfb-run), the window is saved there for a look.
void shoot(QQuickWindow& window, const char* name) {
    const QString dir = qEnvironmentVariable("OSTREL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // Gives opening dialogs 300 ms to settle before the grab. Runs without the variable have
    // already returned, so they don't pay for this wait.
    testsupport::drainEvents(std::chrono::milliseconds(300));
    window.grabWindow().save(dir + "/" + name + ".png");
}

// Points at the running test's list, since a handler installed with Qt is a plain function and
// can't hold the fixture itself.
QStringList* g_warnings = nullptr;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class CustomersViewTest : public customerstest::CustomersFixture {
protected:
    CustomersViewTest() {
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    // `host` is a member here and outlives this body, so messages from its teardown reach the
    // previous handler and are not part of a test's warnings check.
    ~CustomersViewTest() override {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    QStringList warnings;

    // The view in a shown 1000x700 window, its first load done.
    ostrel::CustomersScreen* openView() {
        // The checks are EXPECTs because ASSERT needs a function returning void. Callers must
        // therefore test the result for null, and also loading(), since a load that times out
        // still returns the screen.
        window.resize(1000, 700);
        QString errors;
        host = customerstest::createCustomersHost(engine, window, &errors);
        EXPECT_TRUE(host) << errors.toStdString();
        if (!host)
            return nullptr;
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* screen = customerstest::screenOf(host.get());
        EXPECT_TRUE(screen) << warnings.join("\n").toStdString();
        if (screen) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
        }
        return screen;
    }

    // Declared so that the host goes before its window and engine.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> host;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(CustomersViewTest, LoadsListsAndOpensEveryDialogWithoutWarnings) {
    member("owner", "");
    put("companies/c1/branches/b1", {{"name", "Ikeja"}});
    // Odd ids go to branch b1 and even ones to c1. The owner's profile names no branch, so all 30
    // must be listed.
    for (int i = 1; i <= 30; ++i)
        seed(customer(std::to_string(i), "Customer " + std::to_string(i), i % 2 ? "b1" : "c1"));
    // The flag is set on the map because customer() doesn't offer it. This makes 31 stored
    // customers, of which 30 are listed.
    auto deleted = customer("99", "Gone").toMap();
    deleted.set("isDeleted", true);
    put(customerPath("99"), std::move(deleted));

    auto* screen = openView();
    ASSERT_TRUE(screen);
    ASSERT_FALSE(screen->loading());
    EXPECT_EQ(screen->rows().size(), 30);
    shoot(window, "customers_list");

    screen->_addCustomer();
    // Running the events while the dialog is open lets its QML come up, so that warnings from it
    // are recorded before it closes.
    testsupport::drainEvents();
    shoot(window, "customers_add");
    screen->closeCustomerDialog();
    screen->_editCustomer(3);
    testsupport::drainEvents();
    screen->closeCustomerDialog();
    screen->_deleteCustomer(0);
    testsupport::drainEvents();
    shoot(window, "customers_delete");
    screen->cancelDelete();
    screen->_showDeletedCustomers();
    // Unlike the dialogs above, this one is waited for by its `open` state, because it opens after
    // a read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->deletedDialog()["open"].toBool(); }));
    shoot(window, "customers_deleted");
    screen->requestRestore(0);
    testsupport::drainEvents();
    screen->cancelRestore();
    screen->closeDeletedCustomers();
    screen->setSearchText("customer 2");
    testsupport::drainEvents();
    // "Customer 2" and "Customer 20" to "Customer 29" contain the text whatever its case: 1 + 10 =
    // 11. "Customer 12" does not.
    EXPECT_EQ(screen->rows().size(), 11);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// The list and the deleted customers' dialog say how many stored customers their reads left out.
TEST_F(CustomersViewTest, SaysTheUnreadableCustomersOnTheListAndInTheDeletedDialog) {
    member("owner", "");
    seed(customer("1", "Ada"));
    seed(customer("2", "Bola"));
    auto bad = customer("3", "Chidi").toMap();
    // A number where the name should be text makes this record unreadable.
    bad.set("name", 5);
    put(customerPath("3"), bad);
    auto gone = customer("98", "Gone").toMap();
    gone.set("isDeleted", true);
    put(customerPath("98"), gone);
    // The map still carries isDeleted, so 99 is both removed and unreadable, while 98 was stored
    // with its phone intact. The list read therefore misses 3 and 99, and the deleted dialog shows
    // 98 and misses just 99.
    gone.set("phone", cloud::Value(cloud::Array{}));
    put(customerPath("99"), gone);

    auto* screen = openView();
    ASSERT_TRUE(screen);
    ASSERT_FALSE(screen->loading());
    EXPECT_EQ(screen->rows().size(), 2);
    // The list read reads the removed ones too (and leaves them out afterwards).
    EXPECT_EQ(screen->unreadableNote(), "2 records could not be read.");
    // More than one item can carry this object name, so the one that is visible is picked.
    QQuickItem* note = nullptr;
    for (auto* item : host->findChildren<QQuickItem*>("unreadableRecordsNote"))
        if (item->isVisible())
            note = item;
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->property("text").toString(), "2 records could not be read.");
    shoot(window, "customers_unreadable");

    screen->_showDeletedCustomers();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->deletedDialog()["open"].toBool(); }));
    EXPECT_EQ(screen->deletedDialog()["rows"].toList().size(), 1);
    EXPECT_EQ(screen->deletedDialog()["unreadableNote"].toString(), "1 record could not be read.");
    shoot(window, "customers_deleted_unreadable");
    screen->closeDeletedCustomers();
    // Closing clears the note, so it can't linger into the next opening.
    EXPECT_EQ(screen->deletedDialog()["unreadableNote"].toString(), "");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// Typing into the search goes on while the list narrows, empties and reloads under it.
TEST_F(CustomersViewTest, TypingInTheSearchKeepsTheFocusThroughReloads) {
    member("owner", "");
    for (int i = 1; i <= 20; ++i)
        seed(customer(std::to_string(i), (i % 2 ? "Chinedu Okafor " : "Bola Ade ") +
                                             std::to_string(i), "c1"));
    auto* screen = openView();
    ASSERT_TRUE(screen);
    ASSERT_FALSE(screen->loading());
    // Ten customers are Chinedu Okafor, with the odd numbers. Up to the "1" six of them match (1,
    // 11, 13, 15, 17, 19), and the final "x" leaves none.
    const QString typed = "chinedu okafor 1x";
    const std::string failure = testsupport::typeKeepingFocus(
        window, host->findChild<QQuickItem*>("searchField"), typed, [&](int keys) {
            // Reloads at every third key and waits for the reload to end, so the next key arrives
            // just after the list has changed.
            if (keys % 3 == 0)
                testsupport::await(screen->_loadCustomers());
        });
    ASSERT_EQ(failure, "");
    EXPECT_EQ(screen->searchText(), typed);
    EXPECT_EQ(screen->rows().size(), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
