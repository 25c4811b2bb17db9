// The view offscreen: it loads without a QML warning, lists the branches, and opens each dialog
// for an owner; a staff member gets no owner controls.
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "branches_fixture.h"
#include "branches_view_host.h"

namespace {

// Drives the real page in a window. The fixture catches Qt's messages while it lives, load() hosts
// the view and waits for the list, and the tests find items by object name or text, click them and
// compare the outcome with the screen's state. The message handler is a plain function without a
// context argument, so it reaches the current fixture's list through this global pointer. Every
// test ends by requiring that list to be empty, so a QML warning from a dialog opened along the
// way fails it.
QStringList* g_warnings = nullptr;
// Replaces Qt's own handler, so the texts are no longer printed and show up only when a test
// reports the list.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

// The first visible item named `name`.
QQuickItem* findVisible(QQuickItem* root, const QString& name) {
    // A hidden item ends the search of its whole subtree, so a button inside a closed dialog is
    // not found.
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    // Goes through the visual children, depth first, so with several cards on the page the first
    // card's button is returned.
    for (auto* child : root->childItems()) {
        if (auto* found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// The point is in the item's own coordinates, while QTest expects window coordinates, hence the
// mapping.
void click(QQuickWindow& window, QQuickItem* item, QPointF at) {
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
}

// Visible items whose text property is `text`.
int visibleWithText(QQuickItem* root, const QString& text) {
    int found = 0;
    // An item without a text property yields an empty string, so it cannot match the non-empty
    // texts searched for here.
    if (root->isVisible() && root->property("text").toString() == text)
        ++found;
    for (auto* child : root->childItems())
        found += child->isVisible() ? visibleWithText(child, text) : 0;
    return found;
}

class BranchesViewTest : public branchestest::BranchesFixture {
protected:
    BranchesViewTest() {
        // The pointer is set before the handler is installed, and the destructor undoes the two in
        // reverse, so the handler is never left pointing at a destroyed list.
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    ~BranchesViewTest() override {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    // One branch has every detail and the other only a status. The member and the customer both
    // belong to b1, which gives its overview people to show.
    void seedCompany() {
        seedBranch("b1", "Ikeja", 1,
                   {{"address", "1 Allen Ave"},
                    {"phone", "0801"},
                    {"email", "ikeja@example.com"},
                    {"status", "active"}});
        seedBranch("b2", "Yaba", 2, {{"status", "Inactive"}});
        put("companies/c1/members/m1", {{"name", "Bola"}, {"role", "manager"}, {"branchId", "b1"}});
        put("companies/c1/customers/k1", {{"name", "Tunde"}, {"branchId", "b1"}});
    }
    // Uses EXPECT because ASSERT works only in functions that return void, so callers must check
    // the screen themselves. The engine and window have to outlive the returned host, which is why
    // the tests declare them first.
    std::unique_ptr<QQuickItem> load(QQmlEngine& engine, QQuickWindow& window,
                                     ostrel::BranchesScreen** screen) {
        window.resize(1000, 700);
        QString errors;
        auto host = branchestest::createBranchesHost(engine, window, &errors);
        EXPECT_TRUE(host) << errors.toStdString();
        window.show();
        *screen = branchestest::screenOf(host.get());
        EXPECT_TRUE(*screen) << warnings.join("\n").toStdString();
        if (*screen) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return (*screen)->listState() == "list"; }));
        }
        // Callers look for card items straight away, so pending events are handled first.
        testsupport::drainEvents();
        return host;
    }
    QStringList warnings;

private:
    QtMessageHandler m_previous = nullptr;
};

// Real clicks come first, to prove which part of a card opens what. The remaining dialogs are
// opened through the screen's methods, mainly to have their QML loaded and any warnings recorded.
TEST_F(BranchesViewTest, OwnerPageAndEveryDialogLoadWithoutWarnings) {
    member("owner");
    seedCompany();
    QQmlEngine engine;
    QQuickWindow window;
    ostrel::BranchesScreen* screen = nullptr;
    auto host = load(engine, window, &screen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->cards().size(), 2);
    EXPECT_EQ(visibleWithText(host.get(), "2 Branches"), 1);
    EXPECT_EQ(visibleWithText(host.get(), "Add Branch"), 1);
    EXPECT_EQ(visibleWithText(host.get(), "Edit"), 4);  // each card's button and its label

    // A press on a card's button edits; anywhere else on the card opens the overview.
    auto* edit = findVisible(host.get(), "editButton");
    ASSERT_TRUE(edit);
    click(window, edit, QPointF(edit->width() / 2, edit->height() / 2));
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->branchDialog()["open"].toBool(); }));
    EXPECT_EQ(screen->branchDialog()["name"].toString(), "Ikeja");
    // Shows that the press on the button did not also count as a press on the card beneath it.
    EXPECT_FALSE(screen->overview()["open"].toBool());
    screen->closeBranchDialog();
    // The dialog's closing transition ends before the next press reaches the page.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !findVisible(window.contentItem()->window()->contentItem(), "nameField"); }));
    testsupport::drainEvents(std::chrono::milliseconds(300));
    auto* card = findVisible(host.get(), "branchCard");
    ASSERT_TRUE(card);
    // Half the card's width and 30 pixels below its top edge, a spot meant to miss the buttons.
    click(window, card, QPointF(card->width() / 2, 30));
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->overview()["open"].toBool(); }));
    EXPECT_EQ(screen->overview()["name"].toString(), "Ikeja");
    EXPECT_FALSE(screen->branchDialog()["open"].toBool());
    screen->closeOverview();
    testsupport::drainEvents();

    screen->_showBranchDialog();
    // Events are handled while the dialog is open; closing it at once could leave its content
    // unshown and its warnings unseen.
    testsupport::drainEvents();
    screen->closeBranchDialog();
    screen->_showBranchDialog("b2");
    testsupport::drainEvents();
    screen->closeBranchDialog();
    screen->_deleteBranch("b1");
    testsupport::drainEvents();
    // Cancelling keeps b1 in the store, and the overview opened next depends on it.
    screen->cancelDelete();
    screen->_showBranchOverview("b1");
    // The overview is not taken to be open as soon as the call returns, so the test waits for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->overview()["open"].toBool(); }));
    testsupport::drainEvents();
    screen->closeOverview();
    // Reopens after closing (the dialogs' visibility stays bound to the screen).
    screen->_showBranchOverview("b2");
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->overview()["open"].toBool(); }));
    testsupport::drainEvents();
    screen->closeOverview();
    testsupport::drainEvents();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(BranchesViewTest, StaffSeesTheListWithoutOwnerControls) {
    member("staff");
    seedCompany();
    QQmlEngine engine;
    QQuickWindow window;
    ostrel::BranchesScreen* screen = nullptr;
    auto host = load(engine, window, &screen);
    ASSERT_TRUE(screen);
    // Proves that the list is on show, so the zero counts below cannot come from a blank page.
    EXPECT_EQ(visibleWithText(host.get(), "Ikeja"), 1);
    EXPECT_EQ(visibleWithText(host.get(), "Add Branch"), 0);
    EXPECT_EQ(visibleWithText(host.get(), "Edit"), 0);
    EXPECT_EQ(visibleWithText(host.get(), "Delete"), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// Does without load(), which waits for the "list" state that a company with no branches does not
// reach.
TEST_F(BranchesViewTest, EmptyAndNoCompanyPagesLoadWithoutWarnings) {
    member("owner");
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(800, 600);
    QString errors;
    auto host = branchestest::createBranchesHost(engine, window, &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    auto* screen = branchestest::screenOf(host.get());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->listState() == "empty"; }));
    testsupport::drainEvents();
    EXPECT_EQ(visibleWithText(host.get(), "No branches yet"), 1);
    EXPECT_EQ(visibleWithText(host.get(), "Create First Branch"), 1);
    // Signs out before the second host is created, so that screen starts without a user. The first
    // host is still alive, and any warning it gives on losing the user counts as well.
    signOut();
    // A window of its own, because the first one still holds the first host.
    QQuickWindow other;
    other.resize(800, 600);
    auto second = branchestest::createBranchesHost(engine, other, &errors);
    ASSERT_TRUE(second);
    other.show();
    auto* signedOut = branchestest::screenOf(second.get());
    ASSERT_TRUE(signedOut);
    // Waits only for loading to end, since without a company there is no list to wait for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !signedOut->loading(); }));
    testsupport::drainEvents();
    EXPECT_EQ(visibleWithText(second.get(), "Company information could not be loaded."), 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
