// The views offscreen: they load without a QML warning, the book pushes an account's details on
// the page stack, and the payment dialog opens and refuses a bad amount.
#include <QQuickItem>
#include <QSignalSpy>
#include <QQuickWindow>
#include <QStringList>

#include <cloud/app.h>

#include "credit_fixture.h"
#include "credit_view_host.h"
#include "support/find_item.h"
#include "support/typing.h"

namespace credittest {
namespace {

using ostrel::CreditAccountDetailsScreen;
using ostrel::CreditBookScreen;
using ostrel::DateTime;

// The message handler is a plain function without captures, so it reaches the running test's list
// through this pointer, which is set just while a fixture is alive.
QStringList* g_warnings = nullptr;
// Keeps warnings, critical and fatal messages and skips debug and info ones. Nothing is passed on
// to the previous handler, so a failing check has to print the list itself.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class CreditViewTest : public CreditFixture {
protected:
    CreditViewTest() {
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    // This body runs before the members are destroyed, so the handler is gone and the pointer
    // cleared while `warnings` still exists. Messages from tearing down the engine and the window
    // go to the previous handler.
    ~CreditViewTest() override {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
        cloud::App::resetDefault();
    }
    // cust1 owes 500 - 150 = 350, and its entry (5 x 100 = 500) and its payment of 150 agree with
    // those totals. cust2 has paid its 100 in full, yet still counts as a row of the book.
    void seed() {
        putAccount("cust1", "Ada Obi", "08031112222", 500, 150);
        putAccount("cust2", "Bola Ade", "", 100, 100);
        putCustomerAddress("cust1", "12 Marina Road");
        putEntry("cust1", {.id = "s1", .invoiceNumber = "INV-2025-000001", .branchId = "b1",
                           .productName = "Rice", .quantity = 5, .unitPrice = 100,
                           .totalAmount = 500, .date = saleClock()});
        putPayment("cust1", {.id = "p1", .creditAccountId = "cust1", .amount = 150,
                             .date = saleClock(), .note = "cash"});
    }

    // Members are destroyed in reverse: the window, then the engine, and this list last. Each test
    // keeps its host in a local variable, so the host goes before all of them.
    QStringList warnings;
    QQmlEngine engine;
    QQuickWindow window;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(CreditViewTest, BookLoadsAndPushesTheDetailsWithoutWarnings) {
    seed();
    // The host takes the window's size once, when it is created, so the resize comes first.
    window.resize(1000, 700);
    QString errors;
    auto host = createCreditHost(engine, window, "CreditBookScreenView", &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    auto* book = screenOf<CreditBookScreen>(viewOf(host.get()));
    ASSERT_TRUE(book);
    ASSERT_TRUE(testsupport::waitUntil([&] { return book->status() == "loaded"; }));
    EXPECT_EQ(book->rows().size(), 2);

    auto* stack = host->property("stack").value<QObject*>();
    ASSERT_TRUE(stack);
    book->openAccount(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack->property("depth").toInt() == 2; }));
    auto* page = stack->property("currentItem").value<QObject*>();
    auto* details = screenOf<CreditAccountDetailsScreen>(page);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->customerName(), "Ada Obi");
    ASSERT_TRUE(settled(*details));
    EXPECT_EQ(details->entryRows().size(), 1);
    EXPECT_EQ(details->addressLine(), "Address: 12 Marina Road");

    details->_recordPayment();
    details->savePayment("abc", "");
    // A refused amount changes nothing that could be waited for, so the events run for a fixed 200
    // ms before the dialog is checked to be still open.
    testsupport::drainEvents(std::chrono::milliseconds(200));
    EXPECT_TRUE(details->paymentDialogOpen());
    details->cancelPayment();
    // A payment, then back: the book shows the new balance rather than the one before it.
    details->_recordPayment();
    details->savePayment("50", "");
    ASSERT_TRUE(testsupport::waitUntil([&] { return details->entryRows().size() == 1 && !details->paymentDialogOpen(); }));
    QMetaObject::invokeMethod(host.get(), "goBack");
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack->property("depth").toInt() == 1; }));
    // 350 - 50 = 300. The row can still read the old balance just after the pop, so the check
    // waits for the new one rather than reading once.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return book->rows().value(0).toMap().value("outstandingText").toString() ==
               QString::fromUtf8("₦300.00");
    })) << book->rows().value(0).toMap().value("outstandingText").toString().toStdString();
    EXPECT_EQ(book->accountCount(), 2);
    // Destroying the host before the check lets warnings raised by its teardown count too.
    host.reset();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(CreditViewTest, BookShowsItsEmptyAndFailedStatesWithoutWarnings) {
    window.resize(600, 700);
    QString errors;
    auto host = createCreditHost(engine, window, "CreditBookScreenView", &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    auto* book = screenOf<CreditBookScreen>(viewOf(host.get()));
    ASSERT_TRUE(book);
    ASSERT_TRUE(testsupport::waitUntil([&] { return book->status() == "loaded"; }));
    EXPECT_EQ(book->rows().size(), 0);

    // The new profile has a role but no company, so the retry has no records to read and the
    // screen must turn from loaded to failed.
    setProfile({{"role", "owner"}});
    book->tryAgain();
    ASSERT_TRUE(testsupport::waitUntil([&] { return book->status() == "failed"; }));
    testsupport::drainEvents(std::chrono::milliseconds(200));
    host.reset();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(CreditViewTest, DetailsLoadOnTheirOwnWithoutWarnings) {
    seed();
    window.resize(600, 800);
    QString errors;
    auto host = createCreditHost(engine, window, "CreditAccountDetailsScreenView", &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    auto* view = viewOf(host.get());
    ASSERT_TRUE(view);
    // The view is created with no account and gets it here as a property, without the book pushing
    // it; settled() below waits for the load that follows.
    view->setProperty("account", QVariant::fromValue(storedAccount("cust1")));
    auto* details = screenOf<CreditAccountDetailsScreen>(view);
    ASSERT_TRUE(details);
    ASSERT_TRUE(settled(*details));
    EXPECT_EQ(details->outstandingText(), "₦350.00");
    EXPECT_EQ(details->paymentRows().size(), 1);
    // The payment history is rows of the page's one list, after the entries and its heading.
    auto* list = view->findChild<QQuickItem*>("detailsScroller");
    ASSERT_TRUE(list);
    // 1 entry + 1 heading + 1 payment = 3 rows, so the heading is at index 1 and the payment at
    // index 2.
    const int rows = static_cast<int>(details->entryRows().size()) + 1 + 1;
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->property("count").toInt() == rows; }));
    auto* model = details->listModel();
    EXPECT_EQ(model->get(rows - 2)["kind"], "paymentsHeading");
    EXPECT_EQ(model->get(rows - 1)["amountText"], details->paymentRows()[0].toMap()["amountText"]);
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(testsupport::findItem(list, "paymentHistoryHeading"));
    // A refresh keeps the rows and changes only what differs: here nothing.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    details->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return details->runningTasks() == 0; }));
    EXPECT_EQ(list->property("count").toInt(), rows);
    // The spies were attached after the first load, so they count just the refresh. A reset or a
    // removed row would mean that unchanged data was rebuilt.
    EXPECT_EQ(resets.count() + removals.count(), 0);
    details->_recordPayment();
    testsupport::drainEvents(std::chrono::milliseconds(200));
    details->cancelPayment();
    testsupport::drainEvents(std::chrono::milliseconds(100));
    host.reset();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// Typing into the book's search goes on while the list narrows, empties and reloads under it.
TEST_F(CreditViewTest, TypingInTheBookSearchKeepsTheFocusThroughReloads) {
    seed();
    window.resize(1000, 700);
    QString errors;
    auto host = createCreditHost(engine, window, "CreditBookScreenView", &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* book = screenOf<CreditBookScreen>(viewOf(host.get()));
    ASSERT_TRUE(book);
    ASSERT_TRUE(testsupport::waitUntil([&] { return book->status() == "loaded"; }));
    // No seeded account matches this text to its last letter, so the list ends empty while the
    // field keeps all 13 characters.
    const QString typed = "ada obi 0803x";
    const std::string failure = testsupport::typeKeepingFocus(
        window, host->findChild<QQuickItem*>("searchField"), typed, [&](int keys) {
            if (keys % 3 == 0)
                testsupport::await(book->_refresh());
        });
    ASSERT_EQ(failure, "");
    EXPECT_EQ(book->searchText(), typed);
    EXPECT_EQ(book->rows().size(), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
}  // namespace credittest
