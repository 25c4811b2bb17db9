/*
 * Loads the real banner in a QML column over a page and checks its size, colours and text while a
 * scripted monitor changes the network. A test first calls start(), which sets the monitor and
 * initializes the shared ConnectivityService, and then show(), which builds the column in a
 * window. Changes travel from the monitor through the service to the banner by way of the event
 * loop, so tests wait or drain events before they look. The service is shared by the whole
 * process, so the fixture resets it after each test.
 */
#include <QColor>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include <gtest/gtest.h>

#include "banner_fixture.h"
#include "connectivity/scripted_monitor.h"
#include "services/connectivity_service.h"
#include "support/await.h"

using connectivity::Kind;
using connectivity::Kinds;
using ostrel::ConnectivityService;
using testsupport::await;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

constexpr auto kNotice = "No network connection. Offline mode is active.";

// A banner over a scripted monitor, in an offscreen window; fails on any QML warning.
class BannerFixture : public ::testing::Test {
protected:
    // The monitor is set before anything calls instance(), and the warnings are connected before
    // any QML is loaded, so that warnings from creating the banner are recorded too.
    void SetUp() override {
        ConnectivityService::setMonitorForTesting(monitor);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
    }
    // The order matters. The host goes first, then the queued events run without it, so warnings
    // caused by late delivery are still collected before the check. The service is reset last,
    // when no banner can be using it.
    void TearDown() override {
        host.reset();
        drainEvents();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        ConnectivityService::resetForTesting();
    }

    // The kinds are set before initialize() so that its first check already sees them. The drain
    // delivers any status event from that check before a banner exists.
    void start(Kinds kinds) {
        monitor->setKinds(std::move(kinds));
        await(ConnectivityService::instance().initialize());
        drainEvents();
    }

    // Sets banner and page as plain pointers into the host. They dangle after host.reset() until
    // show() is called again.
    void show(int width = 800) {
        QString errors;
        host = bannertest::createHost(engine, width, &errors);
        ASSERT_NE(host, nullptr) << errors.toStdString();
        host->setParentItem(window.contentItem());
        window.resize(width, 600);
        window.show();
        banner = host->findChild<QQuickItem*>("banner");
        page = host->findChild<QQuickItem*>("page");
        ASSERT_NE(banner, nullptr);
        ASSERT_NE(page, nullptr);
    }

    // Finds the text item by its content, so it depends on the exact wording of kNotice. Returns
    // null if no item below the banner carries it.
    QQuickItem* noticeText() const {
        for (QQuickItem* item : banner->findChildren<QQuickItem*>())
            if (item->property("text").toString() == kNotice)
                return item;
        return nullptr;
    }

    bool shown() const { return banner->isVisible() && banner->height() > 0; }

    std::shared_ptr<connectivity::ScriptedMonitor> monitor =
        std::make_shared<connectivity::ScriptedMonitor>();
    QQmlEngine engine;
    QQuickWindow window;
    // Declared after the engine and the window, so it is destroyed before both even if TearDown
    // does not release it.
    std::unique_ptr<QQuickItem> host;
    QQuickItem* banner = nullptr;
    QQuickItem* page = nullptr;
    QStringList warnings;
};

TEST_F(BannerFixture, TakesNoRoomWhileOnline) {
    start({Kind::wifi});
    show();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->height(), 0);
    EXPECT_EQ(page->y(), 0);
}

TEST_F(BannerFixture, StartingOfflineShowsTheNoticeAtOnce) {
    start({Kind::none});
    show();
    ASSERT_TRUE(shown());
    QQuickItem* text = noticeText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_GT(text->property("font").value<QFont>().weight(), QFont::Medium);
    EXPECT_EQ(page->y(), banner->height()) << "the page is not pushed below the bar";

    // The orange ground fills the bar; the content keeps 8 above and below.
    bool orange = false;
    // The ground is recognised by colour and size, not by name: an item of that orange counts only
    // if it is exactly as large as the banner.
    for (QQuickItem* item : banner->findChildren<QQuickItem*>())
        if (item->property("color").value<QColor>() == QColor("#ef6c00") &&
            item->width() == banner->width() && item->height() == banner->height())
            orange = true;
    EXPECT_TRUE(orange);
    // 8 above and 8 below make the 16, so a one-line text 20 high would give a bar of 36.
    EXPECT_EQ(banner->height(), text->height() + 16);
}

TEST_F(BannerFixture, FollowsLosingAndRegainingTheNetwork) {
    start({Kind::ethernet});
    show();
    ASSERT_FALSE(shown());

    // The column lays out on its next polish: wait for the page to move, not only the bar.
    monitor->change({Kind::none});
    ASSERT_TRUE(waitUntil([&] { return shown() && page->y() == banner->height(); }))
        << "bar " << banner->height() << ", page at " << page->y();

    monitor->change({Kind::wifi});
    ASSERT_TRUE(waitUntil([&] { return !banner->isVisible() && page->y() == 0; }));
    EXPECT_EQ(banner->height(), 0);
}

TEST_F(BannerFixture, WrapsTheNoticeWhenNarrow) {
    start({Kind::none});
    show(800);
    const qreal oneLine = banner->height();
    // The first host is released before the second is built, so only one banner is in the window.
    // show() then points banner and page at the new items.
    host.reset();
    show(200);
    ASSERT_TRUE(shown());
    QQuickItem* text = noticeText();
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->property("lineCount").toInt(), 1);
    EXPECT_GT(banner->height(), oneLine);
    // Maps the right edge of the text into the banner's coordinates. At a width of 200 it may lie
    // no further right than 184, which keeps a margin of 16.
    EXPECT_LE(text->mapToItem(banner, QPointF(text->width(), 0)).x(), banner->width() - 16);
}

TEST_F(BannerFixture, EventsAfterTheBannerIsGoneAreIgnored) {
    start({Kind::wifi});
    show();
    monitor->change({Kind::none});
    host.reset();  // the status event is still queued
    drainEvents();
    // The service must have taken the change although the banner was gone. That the banner itself
    // stayed quiet is checked by the warnings test in TearDown.
    EXPECT_FALSE(ConnectivityService::instance().isOnline());
}

}  // namespace
