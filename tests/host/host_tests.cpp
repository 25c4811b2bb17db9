/*
 * Checks the host layer in one process: which services the plugins offer through the engine, when
 * the main window becomes visible and with what content, and how a second start finds the first.
 * Each test builds its own engine, window or temporary folder. The window and single-instance
 * tests depend on this thread's event loop, so they wait with waitUntil, and anything that blocks
 * for an answer runs in a child process or on another thread. State that lasts only a moment is
 * recorded inside signal handlers and checked after the wait.
 */
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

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
#include "single_instance.h"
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

    // The vectors are compared element by element, so a plugin that is added, dropped or merely
    // moved in the registration order fails the test.
    const std::vector<std::string> expected = {
        "documents",    "connectivity", "file_selection",  "auth",
        "backend_core", "storage",      "thermal_printer", "pdf_printing",
        "sharing",      "bluetooth_le", "url_launcher"};
    EXPECT_EQ(controller.engine()->RegisteredPluginNames(), expected);

    auto provider = controller.engine()->service<cloud::BackendProvider>("backend_core");
    ASSERT_NE(provider, nullptr);
    EXPECT_NE(dynamic_cast<cloud::embedded::EmbeddedProvider*>(provider.get()), nullptr);
    // The other ten names must give null for the same type, which shows that the lookup depends on
    // the name as well as on the requested type.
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
    // This compares pointers: both names must lead to the same object, not to two plugins of the
    // same type.
    EXPECT_EQ(controller.engine()->service<bluetooth::PrinterPlugin>("bluetooth_le"), printer);
}

TEST(HostWindow, FailsWithTheEngineReasonWhenTheApplicationLibraryIsMissing) {
    // Created before the window so that it is already capturing when create() reports why it
    // failed.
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

    // Sampled inside the signal, at the moment of showing. A check after the wait would also pass
    // for a window that appeared empty and was filled a little later.
    bool contentWhenShown = false;
    QObject::connect(window, &QWindow::visibleChanged, window, [&](bool visible) {
        if (visible)
            contentWhenShown = !window->contentItem()->childItems().isEmpty();
    });
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_TRUE(contentWhenShown);
    // framePosition() counts the window manager's frame, so the point given to create() is the
    // outer corner, not that of the content.
    EXPECT_EQ(window->framePosition(), QPoint(10, 10));
}

TEST(HostWindow, ShowsTheApplicationsProgressPageFirst) {
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded, hence
    // before create(). It applies to the whole process.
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
        // visible is tested first, so a hide that arrives while host is being destroyed returns
        // before touching the locals declared after it.
        if (!visible || seen) return;
        // Set before the child count is checked: with no root or several, the wait still ends, and
        // the untouched defaults (empty title, invalid size, busy false) fail the expectations
        // below.
        seen = true;
        const auto children = window->contentItem()->childItems();
        if (children.size() != 1) return;
        QQuickItem* root = children[0];
        title = root->property("title").toString();
        size = root->size();
        // The indicator is matched by class name, at any depth below the root. It must be both
        // running and visible, since a hidden one may still be marked as running.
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

// --- One window per user and data folder ----------------------------------------------------

namespace {

// A socket file as a copy that died leaves it: bound, never unlinked, nobody listening.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // Strictly less, so at least one byte of the zeroed sun_path remains as terminator: with
    // Linux's 108 bytes, a path may take up to 107.
    ASSERT_LT(size_t(bytes.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    // bind() creates the file, and closing the descriptor does not remove it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

}  // namespace

TEST(SingleInstance, ASecondStartOfTheProgramRaisesTheFirstWindowAndExitsWithTheMessage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto first = SingleInstance::tryStart(folder.path());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->listening());
    int raises = 0;
    first->setRaiseHandler([&] { ++raises; });

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The same folder makes the child compete with the first instance; the rest of the environment
    // is inherited, and the offscreen platform spares it a display.
    environment.insert("OSTREL_DATA_DIR", folder.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(HOST_TEST_PROGRAM), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    // The first answers from its event loop while the second waits.
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; },
                          std::chrono::seconds(30)));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 3);
    // Its last line (Qt may warn about the environment before it).
    const QStringList lines =
        QString::fromLocal8Bit(second.readAllStandardError()).trimmed().split('\n');
    // Trimming removes the final newline, which would otherwise make the last entry empty. split()
    // gives at least one entry even for empty output, so last() is valid.
    EXPECT_EQ(lines.last().toStdString(),
              "THE VORNAK is already running for this user and data folder.");
    EXPECT_EQ(raises, 1);
    EXPECT_EQ(SingleInstance::tryStart(folder.path()), nullptr) << "the first still holds it";
}

TEST(SingleInstance, ASocketLeftByACopyThatDiedDoesNotBlockTheNextStart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = SingleInstance::socketName(folder.path());
    // The helper needs a real file path, so the test stops here if the name lies outside the
    // folder.
    ASSERT_TRUE(name.startsWith(folder.path())) << "in the owner-only data folder";
    leaveStaleSocket(name);

    auto first = SingleInstance::tryStart(folder.path());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->listening());
    // The mask leaves out the owner's bits: mode 0600 gives an empty set, while 0660 would leave
    // ReadGroup and WriteGroup.
    EXPECT_EQ(QFileInfo(name).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions())
        << "owner-only";
    int raises = 0;
    first->setRaiseHandler([&] { ++raises; });
    // askToRaise() waits for an answer that first gives from this thread's event loop, so it runs
    // on another thread. The async policy matters: a deferred task would never report ready, and
    // the wait below would time out.
    auto asked = std::async(std::launch::async,
                            [path = folder.path()] { return SingleInstance::askToRaise(path); });
    ASSERT_TRUE(waitUntil(
        [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(asked.get());
    EXPECT_EQ(raises, 1);

    // Nobody listening: the ask fails at once, it does not hang.
    first.reset();
    // Called directly this time, as no instance is left that needs this thread's event loop.
    EXPECT_FALSE(SingleInstance::askToRaise(folder.path(), 2000));
}

TEST(SingleInstance, AFolderTooDeepForASocketPathListensUnderANameDerivedFromIt) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The two names and the slash between them add 121 characters to the base path, more than the
    // 108 bytes of sun_path on Linux. The test does not create these directories.
    const QString folder = base.filePath(QString(60, 'd') + "/" + QString(60, 'e'));
    const QString name = SingleInstance::socketName(folder);
    EXPECT_FALSE(name.contains('/')) << name.toStdString();
    EXPECT_NE(name, SingleInstance::socketName(base.path() + "/other")) << "one name a folder";

    auto first = SingleInstance::tryStart(folder);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->listening());
    int raises = 0;
    first->setRaiseHandler([&] { ++raises; });
    // The asker shares only the folder string with first, so both sides must derive the same name
    // from it independently.
    auto asked =
        std::async(std::launch::async, [folder] { return SingleInstance::askToRaise(folder); });
    ASSERT_TRUE(waitUntil(
        [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(asked.get());
    EXPECT_EQ(raises, 1);
}
