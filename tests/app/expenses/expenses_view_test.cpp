// The view offscreen: it loads without a QML warning, shows the total, the rows or the empty
// text, and opens and cancels the add dialog.
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include "expenses_fixture.h"
#include "expenses_view_host.h"

using expensestest::expense;

namespace {

// Qt's message handler is a plain function without a context pointer, so it reaches the running
// test's list through this global. It is null outside a test, and messages are then dropped.
QStringList* g_warnings = nullptr;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Debug and info texts are let go. All else counts, so a QML binding error, which Qt reports
    // as a warning, makes the test fail.
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class ExpensesViewTest : public expensestest::ExpensesFixture {
protected:
    ExpensesViewTest() {
        // The list is set before the handler is installed, so no message can arrive without a
        // place to go.
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    ~ExpensesViewTest() override {
        // The page is taken down while the handler is still in place, so warnings from its
        // destruction count too. The events are drained for objects that are deleted later. Only
        // then is the old handler put back and the list let go, and the check comes last.
        host.reset();
        testsupport::drainEvents();
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }
    // Creates the page and waits until its screen has loaded. Data and profile must be stored
    // beforehand, as the load starts with the page. The checks are EXPECT because ASSERT can't be
    // used in a function that returns a value, so the result can be null and callers assert it.
    ostrel::ExpensesScreen* show() {
        window.resize(900, 700);
        QString errors;
        host = expensestest::createExpensesHost(engine, window, &errors);
        EXPECT_TRUE(host) << errors.toStdString();
        window.show();
        auto* screen = expensestest::screenOf(host.get());
        EXPECT_TRUE(screen) << warnings.join("\n").toStdString();
        if (screen) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
        }
        testsupport::drainEvents();
        return screen;
    }
    // Searches all descendants by objectName, so the names used in the tests must match those in
    // the QML. Gives null if there is no such item.
    QQuickItem* find(const char* name) const {
        return expensestest::viewOf(host.get())->findChild<QQuickItem*>(name);
    }

    QStringList warnings;
    QQmlEngine engine;
    QQuickWindow window;
    // Declared last so that it would go before window and engine even without the explicit reset.
    std::unique_ptr<QQuickItem> host;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(ExpensesViewTest, ListsTheExpensesAndOpensTheDialog) {
    seedBranches();
    member("owner");
    seed(expense("e1", 1200, "b1", "Generator fuel"));
    auto noNotes = expense("e2", 300.5, "c1", "Bus fare");
    // Makes a copy of the fields with empty notes, so the list also has to draw a row without
    // them.
    seed(ostrel::BusinessExpense(
        [&] { auto f = noNotes.fields(); f.notes = ""; return f; }()));
    auto* screen = show();
    ASSERT_TRUE(screen);
    auto* list = find("expenseList");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    // The list view takes over the rows a little after the screen has them, so the count is
    // awaited.
    EXPECT_TRUE(testsupport::waitUntil([&] { return list->property("count").toInt() == 2; }));
    EXPECT_FALSE(find("emptyText")->isVisible());
    // 1200 + 300.5 = 1500.50.
    EXPECT_EQ(find("totalLabel")->property("text").toString(), "\u20a61500.50");

    screen->_addExpense();
    testsupport::drainEvents(std::chrono::milliseconds(100));
    auto* branchBox = find("branchBox");
    ASSERT_TRUE(branchBox);
    EXPECT_TRUE(branchBox->isVisible());
    EXPECT_EQ(branchBox->property("currentIndex").toInt(), 0);
    EXPECT_EQ(branchBox->property("displayText").toString(), "Mama Nkechi");
    EXPECT_FALSE(find("assignedBranchField")->isVisible());
    EXPECT_EQ(find("categoryBox")->property("currentText").toString(), "Transport");
    // The choice is made on the screen and not in the boxes, so this checks that both boxes follow
    // it: index 2 is b2, which has no name, and 7 is the last category.
    screen->chooseBranch(2);
    screen->chooseCategory(7);
    testsupport::drainEvents();
    EXPECT_EQ(branchBox->property("displayText").toString(), "Unnamed Branch");
    EXPECT_EQ(find("categoryBox")->property("currentText").toString(), "Other");
    screen->cancelAddDialog();
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_FALSE(screen->addDialogOpen());

    screen->_deleteExpense(0);
    settle(*screen);
    // The deletion goes through the screen, and the view has to drop the row without being loaded
    // again.
    EXPECT_TRUE(testsupport::waitUntil([&] { return list->property("count").toInt() == 1; }));
}

TEST_F(ExpensesViewTest, AnEmptyPageAndTheAssignedBranchField) {
    // No branches are stored: the name in the read-only field comes from the profile alone.
    // Exactly one of branchBox and assignedBranchField is visible, depending on the role.
    member("staff", "b1", "Ikeja");
    auto* screen = show();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(find("emptyText")->isVisible());
    EXPECT_FALSE(find("expenseList")->isVisible());
    EXPECT_EQ(find("totalLabel")->property("text").toString(), "\u20a60.00");
    screen->_addExpense();
    testsupport::drainEvents(std::chrono::milliseconds(100));
    auto* assigned = find("assignedBranchField");
    ASSERT_TRUE(assigned);
    EXPECT_TRUE(assigned->isVisible());
    EXPECT_EQ(assigned->property("text").toString(), "Ikeja");
    EXPECT_FALSE(find("branchBox")->isVisible());
    screen->cancelAddDialog();
    testsupport::drainEvents(std::chrono::milliseconds(100));
}

}  // namespace
