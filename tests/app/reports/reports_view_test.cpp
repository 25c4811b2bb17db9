// The view offscreen: it loads without a QML warning over a company with branches, opens a
// branch card and the date picker, and shows its empty texts for an account that sees nothing.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

#include "reports_fixture.h"
#include "reports_view_host.h"

namespace reportstest {
namespace {

// Runs the reports page in a window and checks it by walking its tree of items. Each test creates
// the host, shows the window, waits for the screen's load to end or fail, and drains events so
// that the items catch up before they are read. Meanwhile a message handler collects Qt's warnings
// through g_warnings into the fixture's list, which each test expects to be empty at its end.
QStringList* g_warnings = nullptr;
// Qt takes a plain function as handler, so the list is reached through the global. Warnings and
// worse are kept; nothing is passed on to the previous handler.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

// With OSTREL_SHOT_DIR set (under xvfb-run), the window is saved there for a look.
void shoot(QQuickWindow& window, const char* name) {
    const QString dir = qEnvironmentVariable("OSTREL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // Gives layout, animations and drawing time to settle, so the picture shows the final state.
    testsupport::drainEvents(std::chrono::milliseconds(300));
    window.grabWindow().save(dir + "/" + name + ".png");
}

// The visible texts under `item`.
void collectTexts(QQuickItem* item, QStringList& out) {
    // isVisible() is false for an item under a hidden parent too, so stopping here drops the whole
    // subtree.
    if (!item || !item->isVisible())
        return;
    // Reading the property by name covers any item that has a text, whatever its type. A control
    // and its inner label may both add the same text, which is harmless to checks with contains().
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        out << text.toString();
    for (auto* child : item->childItems())
        collectTexts(child, out);
}

// Searches depth first through the visual children and returns the first match or nullptr. Unlike
// collectTexts it also enters hidden items, so a test can find one and check that it is not
// visible.
QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (auto* child : item->childItems())
        if (auto* found = findNamed(child, name))
            return found;
    return nullptr;
}

// Ties the message handler to the life of one test: it is in place before the body creates its
// engine and stays until the body's locals are gone.
class ReportsViewTest : public ReportsFixture {
protected:
    ReportsViewTest() {
        // The list is set before the handler that writes to it is installed; the destructor undoes
        // the two in reverse.
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    ~ReportsViewTest() override {
        qInstallMessageHandler(m_previous);
        // The list is destroyed right after this body, so the global must not keep pointing at it.
        g_warnings = nullptr;
    }
    QStringList warnings;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(ReportsViewTest, ShowsACompanyWithoutWarnings) {
    member("owner");
    putBranch("b1", "Ikeja");
    putBranch("b2", "Yaba");
    putCustomer("cu1", "b1");
    putProduct("p1", "b1");
    // The first ten characters are the date, yyyy-MM-dd, to which each entry adds its own time.
    const std::string today = ostrel::DateTime::now().toIsoString().substr(0, 10);
    // The amounts 100 to 129 add up to 3435. Every third sale, from i = 0, goes to b2: ten sales
    // worth 1135.
    for (int i = 0; i < 30; ++i)
        putSale(sale(std::to_string(1741000000000 + i), 100.0 + i, i % 3 ? "b1" : "b2",
                     today + "T09:00:00", 1 + i % 4));
    putExpense(expense("e1", 500.0, "b1", today + "T10:00:00"));
    putExpense(expense("e2", 2500.0, "b2", today + "T11:00:00", ""));

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1280, 900);
    QString errors;
    auto host = createReportsHost(engine, window, &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    auto* screen = screenOf(host.get());
    ASSERT_TRUE(screen) << warnings.join("\n").toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    testsupport::drainEvents(std::chrono::milliseconds(100));

    QStringList texts;
    collectTexts(viewOf(host.get()), texts);
    for (const char* expected :
         {"Business Reports", "Overview of your business performance", "Total Sales",
          "\u20A63435.00", "Daily Report", "Select Date", "Daily Transactions", "Daily Expenses",
          "Business Statistics", "Branch Performance", "Ikeja", "Yaba", "Recent Transactions",
          "Refresh Reports", "\u20A6-1365.00", "\u20A6435.00"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    shoot(window, "reports_wide");

    screen->toggleBranch("b2");
    testsupport::drainEvents();
    // collectTexts only appends, so without this the texts from before the branch was opened would
    // still count.
    texts.clear();
    collectTexts(viewOf(host.get()), texts);
    EXPECT_TRUE(texts.contains("BRANCH DETAILS"));
    EXPECT_TRUE(texts.contains("Expense"));

    auto* picker = viewOf(host.get())->findChild<QObject*>("datePicker");
    ASSERT_TRUE(picker);
    // Parameters of a QML function without declared types are QVariant, and invokeMethod needs the
    // argument types to match; picked below takes ints instead.
    QMetaObject::invokeMethod(picker, "openWith", Q_ARG(QVariant, screen->datePickerBounds()));
    testsupport::drainEvents(std::chrono::milliseconds(100));
    // A popup's opened turns true only when its enter transition is over, while visible is already
    // true during it.
    EXPECT_TRUE(picker->property("opened").toBool() || picker->property("visible").toBool());
    shoot(window, "reports_picker");
    // Month steps stop at the first month offered; a picked day reaches the screen.
    QMetaObject::invokeMethod(picker, "shift", Q_ARG(QVariant, -100000));
    // A step of -100000 months goes back over 8000 years and must stop at the first month of 2000;
    // shownMonth counts from 0.
    EXPECT_EQ(picker->property("shownYear").toInt(), 2000);
    EXPECT_EQ(picker->property("shownMonth").toInt(), 0);
    QMetaObject::invokeMethod(picker, "picked", Q_ARG(int, 2025), Q_ARG(int, 3), Q_ARG(int, 4));
    EXPECT_EQ(screen->selectedDateText(), "Report Date: 4/3/2025");
    QMetaObject::invokeMethod(picker, "close");

    window.resize(600, 900);
    testsupport::drainEvents();
    shoot(window, "reports_narrow");
    screen->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->refreshing(); }));
    // Checked last, so it also covers the opened branch, the picker, the narrow layout and the
    // refresh.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// Loading must end even when there is nothing to show; the lists then give their own empty texts
// and an amount reads as a formatted zero.
TEST_F(ReportsViewTest, StaffWithoutBranchSeesTheEmptyTexts) {
    member("staff");
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(900, 1400);
    QString errors;
    auto host = createReportsHost(engine, window, &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    auto* screen = screenOf(host.get());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    testsupport::drainEvents(std::chrono::milliseconds(100));
    QStringList texts;
    collectTexts(viewOf(host.get()), texts);
    for (const char* expected :
         {"No transactions recorded for this date.", "No expenses recorded for this date.",
          "No branch performance data available.", "No transactions yet", "\u20A60.00"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    shoot(window, "reports_empty");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// member() is not called, so nobody is signed in and the load fails. That is why the wait is for
// loadFailed().
TEST_F(ReportsViewTest, FailedFirstLoadShowsWhyAndARetry) {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(800, 600);
    QString errors;
    auto host = createReportsHost(engine, window, &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    auto* screen = screenOf(host.get());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->loadFailed(); }));
    testsupport::drainEvents();
    auto* error = findNamed(viewOf(host.get()), "loadError");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(),
              "Error loading reports: Exception: No user is currently logged in.");
    EXPECT_FALSE(findNamed(viewOf(host.get()), "loadingIndicator")->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
}  // namespace reportstest
