// The dashboard's view, offscreen: the layout by width, the drawer and the side navigation
// forwarding taps, the sign-out dialog, the home page's grid; and no QML warning.

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "dashboard_fixture.h"
#include "dashboard_view_host.h"
#include "models/product.h"

namespace dashboardtest {
namespace {

using ostrel::DashboardScreen;

// Loads the dashboard into a real window, feeds it synthetic clicks, keys and resizes, and checks
// both the visual items and the screen object behind them. SetUp() stores the owner's member
// record, the company and one product before anything is loaded. show() then builds window and
// page and waits for exposure, the loaded view and the screen's loads; the helpers that look up or
// click items use that window and page, so show() comes first in each test. TearDown() takes both
// down and then checks the console warnings gathered on the way.
class DashboardViewTest : public DashboardFixture {
protected:
    // The Controls style has to be chosen before the first QML that imports Controls is loaded, so
    // it is set once for the suite and not in show().
    static void SetUpTestSuite() { QQuickStyle::setStyle("Material"); }
    void SetUp() override {
        member("owner");
        put(companyPath(), cloud::Map{{"name", "Acme Stores"}});
        // A stock of 1 under a limit of 3 makes this product the single low-stock row that the
        // grid test counts.
        put(companyPath("products/p1"),
            ostrel::Product({.id = "p1", .name = "Rice", .stockQuantity = 1, .lowStockLimit = 3})
                .toMap());
    }
    void TearDown() override {
        // The page goes first, while the window that displays it still exists. The warnings are
        // read last, so that those raised during destruction count too.
        host.reset();
        window.reset();
        EXPECT_TRUE(console.warnings().isEmpty()) << console.warnings().join("\n").toStdString();
    }

    void show(int width, int height = 720) {
        window = std::make_unique<QQuickWindow>();
        window->resize(width, height);
        QString errors;
        host = createDashboardHost(engine, *window, false, &errors);
        ASSERT_TRUE(host) << errors.toStdString();
        window->show();
        // Exposure comes before any click or geometry check. The view may still be loading at that
        // point, and screen() reads through view(), so the loads are waited for last.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(testsupport::waitUntil([&] { return view() != nullptr; }));
        waitForLoads(*screen());
    }
    // Null until the loader has an item, which is the condition show() polls.
    QQuickItem* view() const {
        auto* loader = host->findChild<QQuickItem*>("dashboardLoader");
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
    DashboardScreen* screen() const {
        return view()->property("screen").value<DashboardScreen*>();
    }
    // Searches the visual tree: list delegates have no object parent.
    static QQuickItem* find(QQuickItem* root, const QString& name) {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        // Depth first, and the first match wins, so a name used in several places needs a narrower
        // root.
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // `under` narrows the search to one subtree, as for the menu entries of the sidebar; null
    // searches the whole view.
    QQuickItem* item(const char* name, QQuickItem* under = nullptr) const {
        return find(under ? under : view(), name);
    }
    // A drawer is a popup, not an item, so it is found through the object tree, and its entries
    // are searched from its contentItem.
    QObject* drawer() const { return view()->findChild<QObject*>("drawer"); }
    // A visible item of zero width counts as hidden, and a missing one does too.
    bool isShown(QQuickItem* i) const { return i && i->isVisible() && i->width() > 0; }
    void click(QQuickItem* target) {
        ASSERT_TRUE(target);
        // Mouse events take window coordinates: an item of 40 by 20 at scene position (100, 50) is
        // clicked at (120, 60), however deeply it is nested.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Declared first and so destroyed last: the engine must outlive the page created from it.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> host;
};

TEST_F(DashboardViewTest, SideNavigationFrom800AndAppBarBelow) {
    show(799);
    EXPECT_TRUE(isShown(item("appBar")));
    EXPECT_FALSE(isShown(item("sidebar")));

    // The open page is resized, not reloaded, so the switch at the 800 limit has to happen live.
    window->resize(800, 720);
    ASSERT_TRUE(testsupport::waitUntil([&] { return isShown(item("sidebar")); }));
    EXPECT_FALSE(isShown(item("appBar")));
    EXPECT_EQ(item("sidebar")->width(), 252);
    EXPECT_EQ(item("contentArea")->x(), 252);
}

TEST_F(DashboardViewTest, DrawerEntrySelectsAndClosesTheDrawer) {
    show(700);
    click(item("menuButton"));
    // The position runs from 0, closed, to 1, fully open. Waiting for 1 keeps the next click off
    // an entry that is still sliding.
    ASSERT_TRUE(testsupport::waitUntil([&] { return drawer()->property("position").toReal() == 1; }));

    // An entry of the drawer opens its screen in the content area.
    QQuickItem* users = nullptr;
    // The entry is looked up again on each poll, as its delegate may not exist at first.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        users = item("menuEntry9", drawer()->property("contentItem").value<QQuickItem*>());
        return isShown(users);
    }));
    click(users);
    EXPECT_TRUE(testsupport::waitUntil([&] { return drawer()->property("position").toReal() == 0; }));
    EXPECT_EQ(screen()->selectedIndex(), 9);
    EXPECT_EQ(screen()->contentScreen(), "CompanyUsersScreen");
    QQuickItem* content = item("content");
    ASSERT_TRUE(content);
    // The page is loaded after the index changes. className() includes the namespace, hence the
    // comparison of the ending only.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        auto* page = content->property("item").value<QQuickItem*>();
        return page && page->property("screen").value<QObject*>() &&
               QString(page->property("screen").value<QObject*>()->metaObject()->className())
                   .endsWith("CompanyUsersScreen");
    }));
    EXPECT_EQ(item("placeholderTitle"), nullptr);
}

TEST_F(DashboardViewTest, SidebarEntriesAndLogoutDialog) {
    show(1280);
    QQuickItem* sidebar = item("sidebar");
    ASSERT_TRUE(testsupport::waitUntil([&] { return isShown(item("menuEntry11", sidebar)); }));
    click(item("menuEntry1", sidebar));
    EXPECT_EQ(screen()->contentScreen(), "CustomersScreen");

    // A back request returns to the home page.
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen()->selectedIndex() == 0; }));
    // Leaves the home page again, so that the mouse's back button has something to undo.
    click(item("menuEntry2", sidebar));
    ASSERT_EQ(screen()->selectedIndex(), 2);
    QTest::mouseClick(window.get(), Qt::BackButton, {}, QPoint(600, 300));
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen()->selectedIndex() == 0; }));

    click(item("sidebarLogout", sidebar));
    QObject* dialog = view()->findChild<QObject*>("logoutDialog");
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->property("opened").toBool(); }));
    // The button sits in the dialog's footer, outside the view's own item tree, so the search
    // starts there.
    click(find(dialog->property("footer").value<QQuickItem*>(), "cancelLogout"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_FALSE(screen()->logoutDialogOpen());
    EXPECT_TRUE(auth.currentUser().has_value());
}

TEST_F(DashboardViewTest, HomePageGridColumnsFollowItsWidth) {
    const struct {
        int window;
        int columns;
    } cases[] = {{600, 1}, {700, 2}, {1280, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        show(c.window);
        QQuickItem* grid = item("counterGrid");
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->property("columns").toInt(), c.columns);
        EXPECT_EQ(item("businessName")->property("text").toString(), "Acme Stores");
        auto* lowStock = item("lowStockProducts");
        ASSERT_TRUE(lowStock);
        EXPECT_EQ(lowStock->property("rows").toList().size(), 1);
        // show() replaces the window before the page, so the old page has to be dropped here
        // first.
        host.reset();
        window.reset();
    }
}

}  // namespace
}  // namespace dashboardtest
