// The products view offscreen: it loads without QML warnings, shows the rows, the empty page
// and the add dialog.
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "products_fixture.h"
#include "products_view_host.h"
#include "support/typing.h"

using productstest::ProductsFixture;
using testsupport::waitUntil;

namespace {

// The page is built by show(), which a test calls after it has signed in and seeded, since the
// view's own screen reads the store as it loads.
class ProductsView : public ProductsFixture {
protected:
    void show() {
        // Connected before the host is created, so that warnings raised while the QML loads are
        // recorded too.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        QString errors;
        host = productstest::createProductsHost(engine, &errors);
        ASSERT_NE(host, nullptr) << errors.toStdString();
        // This sets the visual parent only; the unique_ptr still owns the page, which is why
        // TearDown destroys it by resetting host.
        host->setParentItem(window.contentItem());
        host->setSize(QSizeF(900, 700));
        window.resize(900, 700);
        window.show();
        auto* loader = host->findChild<QQuickItem*>("productsLoader");
        ASSERT_NE(loader, nullptr);
        // A Loader's item is null until its source has been instantiated, so view and screen can
        // be fetched only after this wait.
        ASSERT_TRUE(
            waitUntil([&] { return loader->property("item").value<QObject*>() != nullptr; }));
        view = loader->property("item").value<QQuickItem*>();
        screen = view->property("screen").value<ostrel::ProductsScreen*>();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
    }
    void TearDown() override {
        // The page goes first and the event loop is drained after it, so that warnings raised by
        // its destruction are in the list before it is checked.
        host.reset();
        testsupport::drainEvents();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
    QQuickItem* find(const char* name) const { return view->findChild<QQuickItem*>(name); }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> host;
    QQuickItem* view = nullptr;
    ostrel::ProductsScreen* screen = nullptr;
    QStringList warnings;
};

TEST_F(ProductsView, ShowsRowsAndFiltersThem) {
    member("owner");
    seed(product("p1", 2, ""));
    seed(product("p2", 20, "", 25.0, "Sugar"));
    show();
    auto* list = find("productList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(waitUntil([&] { return list->property("count").toInt() == 2; }));
    // The lower-case text has to match p2's name "Sugar" and leave p1 out, which takes the count
    // from 2 to 1.
    screen->setSearchText("sugar");
    EXPECT_TRUE(waitUntil([&] { return list->property("count").toInt() == 1; }));
    screen->setSearchText("nothing matches");
    EXPECT_TRUE(waitUntil([&] { return list->property("count").toInt() == 0; }));
    EXPECT_FALSE(find("emptyPage")->isVisible()) << "no match is not the empty page";
}

TEST_F(ProductsView, SaysHowManyRecordsCouldNotBeReadAboveTheRest) {
    member("owner");
    seed(product("p1", 2, ""));
    cloud::Map bad = product("p2", 4, "").toMap();
    // Text in a numeric field makes p2 unreadable. Of three stored records p1 and p3 remain, so
    // the list counts 2 and the note speaks of 1.
    bad.set("stockQuantity", cloud::Value("ten"));
    put(productPath("p2"), bad);
    seed(product("p3", 7, ""));
    show();
    auto* list = find("productList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(waitUntil([&] { return list->property("count").toInt() == 2; }));
    auto* note = find("unreadableRecordsNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    auto* text = find("unreadableRecordsNoteText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), "1 record could not be read.");
    EXPECT_TRUE(list->isVisible()) << "the note blocks nothing";
    EXPECT_GT(list->height(), 0);
    // Both edges are mapped to the scene because item coordinates are relative to the item's own
    // parent. The note's bottom may touch the list's top but not pass it.
    EXPECT_LE(note->mapToScene(QPointF(0, note->height())).y(), list->mapToScene(QPointF(0, 0)).y())
        << "the note stands above the list";
}

// Typing into the search goes on while the list narrows, empties and reloads under it.
TEST_F(ProductsView, TypingInTheSearchKeepsTheFocusThroughReloads) {
    member("owner");
    // Multiples of 3 become "Brown Sugar 0", "Brown Sugar 3" and so on to 18, seven of the 20. The
    // text "brown sugar 1" is contained in the names with 12, 15 and 18, and the final "x" leaves
    // no match.
    for (int i = 0; i < 20; ++i)
        seed(product("p" + std::to_string(i), 5 + i, "", 10.0,
                     (i % 3 ? "Rice " : "Brown Sugar ") + std::to_string(i)));
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString typed = "brown sugar 1x";
    const std::string failure =
        testsupport::typeKeepingFocus(window, find("searchField"), typed, [&](int keys) {
            // Awaiting a whole reload here, whenever the key count is a multiple of 3, puts
            // finished reloads in the middle of the typing.
            if (keys % 3 == 0)
                testsupport::await(screen->_loadProductsInformation());
        });
    // The helper returns a description of what went wrong; an empty one means that the focus held
    // to the end.
    ASSERT_EQ(failure, "");
    EXPECT_EQ(screen->searchText(), typed);
    EXPECT_EQ(find("productList")->property("count").toInt(), 0);
}

TEST_F(ProductsView, EmptyPageAndAddDialog) {
    member("staff", "b1", "Ikeja");
    show();
    EXPECT_FALSE(find("unreadableRecordsNote")->isVisible()) << "nothing left out, no note";
    EXPECT_TRUE(find("emptyPage")->isVisible());
    screen->_addProduct();
    // Opening and closing the dialog both get time in the event loop, so that QML warnings from
    // either reach the check in TearDown.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(screen->addDialogOpen());
    screen->cancelAddDialog();
    testsupport::drainEvents(std::chrono::milliseconds(100));
}

}  // namespace
