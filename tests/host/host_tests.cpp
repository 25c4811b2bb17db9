#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bluetooth/printer_plugin.h"
#include "cloud/app.h"
#include "cloud/embedded/embedded_backend.h"
#include "connectivity/monitor.h"
#include "engine/engine.h"
#include "fixture/message_capture.h"
#include "host_window.h"
#include "plugins.h"
#include "support/await.h"

using testsupport::waitUntil;

namespace {

engine::EngineProject fixtureProject(std::vector<std::string> arguments = {}) {
    engine::EngineProject project(HOST_TEST_FIXTURE_DATA);
    project.entrypointArguments = std::move(arguments);
    return project;
}

std::string rootQmlArgument() {
    return "--run=" + QUrl::fromLocalFile(QStringLiteral(HOST_TEST_QML_DIR "/Root.qml"))
                          .toString()
                          .toStdString();
}

}  // namespace

TEST(RegisterAllPlugins, ObtainsTheElevenRegistrarsInOrderAndOffersTheBackendAndConnectivity) {
    engine::EngineViewController controller(320, 240, fixtureProject());
    ASSERT_NE(controller.engine(), nullptr);
    RegisterAllPlugins(controller.engine());

    const std::vector<std::string> expected = {
        "documents",    "connectivity", "file_selection",  "auth",
        "backend_core", "storage",      "thermal_printer", "pdf_printing",
        "sharing",      "bluetooth_le", "url_launcher"};
    EXPECT_EQ(controller.engine()->RegisteredPluginNames(), expected);

    auto provider = controller.engine()->service<cloud::BackendProvider>("backend_core");
    ASSERT_NE(provider, nullptr);
    EXPECT_NE(dynamic_cast<cloud::embedded::EmbeddedProvider*>(provider.get()), nullptr);
    for (const std::string& name : expected) {
        if (name == "backend_core")
            continue;
        EXPECT_EQ(controller.engine()->service<cloud::BackendProvider>(name), nullptr) << name;
    }
    EXPECT_NE(controller.engine()->service<connectivity::Monitor>("connectivity"), nullptr);
}

TEST(RegisterAllPlugins, OffersOnePrinterPluginOnTheThermalPrinterAndBluetoothRegistrars) {
    engine::EngineViewController controller(320, 240, fixtureProject());
    ASSERT_NE(controller.engine(), nullptr);
    RegisterAllPlugins(controller.engine());

    auto printer = controller.engine()->service<bluetooth::PrinterPlugin>("thermal_printer");
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(controller.engine()->service<bluetooth::PrinterPlugin>("bluetooth_le"), printer);
}

TEST(HostWindow, FailsWithTheEngineReasonWhenTheApplicationLibraryIsMissing) {
    MessageCapture messages;
    HostWindow window(engine::EngineProject("no-such-folder/data"));
    EXPECT_FALSE(window.create("title", QPoint(10, 10), QSize(1280, 720)));
    EXPECT_EQ(window.window(), nullptr);
    EXPECT_TRUE(messages.contains("does not exist")) << messages.all().toStdString();
}

TEST(HostWindow, StaysHiddenUntilTheApplicationRootIsInPlace) {
    HostWindow host(fixtureProject({rootQmlArgument()}));
    ASSERT_TRUE(host.create("ostrel_vodovi_doreva_rava", QPoint(10, 10), QSize(1280, 720)));
    auto* window = qobject_cast<QQuickWindow*>(host.window());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->title(), "ostrel_vodovi_doreva_rava");
    EXPECT_EQ(window->size(), QSize(1280, 720));

    bool contentWhenShown = false;
    QObject::connect(window, &QWindow::visibleChanged, window, [&](bool visible) {
        if (visible)
            contentWhenShown = !window->contentItem()->childItems().isEmpty();
    });
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_TRUE(contentWhenShown);
    EXPECT_EQ(window->framePosition(), QPoint(10, 10));
}

TEST(HostWindow, ShowsTheApplicationsProgressPageFirst) {
    QQuickStyle::setStyle("Material");
    HostWindow host(engine::EngineProject(HOST_TEST_APP_DATA));
    ASSERT_TRUE(host.create("ostrel_vodovi_doreva_rava", QPoint(10, 10), QSize(1280, 720)));
    auto* window = qobject_cast<QQuickWindow*>(host.window());
    ASSERT_NE(window, nullptr);

    // What the first visible frame holds: the root soon replaces its progress page.
    bool seen = false;
    bool busy = false;
    QString title;
    QSizeF size;
    QObject::connect(window, &QWindow::visibleChanged, window, [&](bool visible) {
        if (!visible || seen) return;
        seen = true;
        const auto children = window->contentItem()->childItems();
        if (children.size() != 1) return;
        QQuickItem* root = children[0];
        title = root->property("title").toString();
        size = root->size();
        for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
            if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool() && item->isVisible())
                busy = true;
        }
    });
    ASSERT_TRUE(waitUntil([&] { return seen; }));
    EXPECT_EQ(title, "Ostrel Business");
    EXPECT_EQ(size, QSizeF(1280, 720));
    EXPECT_TRUE(busy) << "no running progress indicator on the first page";
}
