// The sales page loads offscreen without a QML warning and shows the loaded lists.
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "sales_fixture.h"
#include "sales_view_host.h"

namespace {

using namespace salestest;

// Loads the sales page over seeded data while a message handler collects what Qt logs above info
// level. The test waits until the screen inside the loader has stopped loading, checks the product
// label, tears the page down and only then requires the list of warnings to be empty.
class SalesViewTest : public SalesFixture {};

TEST_F(SalesViewTest, LoadsWithoutWarnings) {
    owner();
    seed(product("p1", 5));
    seed(customer("k1"));
    QStringList warnings;
    // Static because a Qt message handler is a plain function pointer and its lambda cannot
    // capture the local list.
    static QStringList* sink = nullptr;
    sink = &warnings;
    auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (sink && type != QtDebugMsg && type != QtInfoMsg)
            sink->append(m);
    });
    {
        // This scope ends before the handler is restored, so warnings raised while the host,
        // window and engine are destroyed are collected too.
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(1200, 800);
        QString errors;
        auto host = createSalesHost(engine, window, &errors);
        ASSERT_TRUE(host) << errors.toStdString();
        auto* loader = host->findChild<QObject*>("salesLoader");
        ASSERT_TRUE(loader);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // The loader has no item until its source is loaded, so both steps tolerate null while
            // polling.
            auto* item = loader->property("item").value<QObject*>();
            auto* screen = item ? item->property("screen").value<QObject*>() : nullptr;
            return screen && !screen->property("isLoading").toBool();
        })) << warnings.join("\n").toStdString();
        auto* screen =
            loader->property("item").value<QObject*>()->property("screen").value<QObject*>();
        EXPECT_EQ(screen->property("productLabels").toStringList(),
                  QStringList{"Product p1 (Stock: 5)"});
        testsupport::drainEvents();
    }
    qInstallMessageHandler(previous);
    sink = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
