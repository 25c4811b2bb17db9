/*
 * Starts real engines on fixture data folders and checks them from the host's side. Many tests
 * build a StartedEngine, which creates a view controller and publishes an EntryProbe under the
 * plugin name "probe". The entry point runs on a later turn of the event loop, so a test waits on
 * the probe before it looks at arguments, window content or messages. The project's arguments
 * steer the fixture entry: "--throw" makes it fail and "--run=" plus a URL loads a QML root. Where
 * messages matter, the capture is created before the engine so that output from the start is
 * caught too.
 */
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app_binding.h"
#include "engine/engine.h"
#include "fixture/entry_probe.h"
#include "fixture/message_capture.h"
#include "support/await.h"

using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

// Defined above the parameterized cases because they build their folders from it, and within one
// source file initialization follows the order of definition.
const std::string kRunDir = ENGINE_TEST_RUN_DIR;

// The directory macro must be a string literal, since it is joined with "/" at compile time. The
// file need not exist, which the missing-file case relies on.
std::string qmlUrl(const char* file) {
    return QUrl::fromLocalFile(QStringLiteral(ENGINE_TEST_QML_DIR "/") + file)
        .toString()
        .toStdString();
}

// Leaves the entry point name as the constructor set it, which is empty and selects the default
// name.
engine::EngineProject fixtureProject(std::vector<std::string> arguments = {}) {
    engine::EngineProject project(kRunDir + "/app/data");
    project.entrypointArguments = std::move(arguments);
    return project;
}

// The casts are not checked at run time: the controller must have started, since view() is null
// otherwise, and the native window must really be a QQuickWindow.
QQuickWindow* windowOf(engine::EngineViewController& controller) {
    return static_cast<QQuickWindow*>(static_cast<QWindow*>(controller.view()->nativeWindow()));
}

// A started fixture engine with a probe published the way a host publishes its plugins:
// after the controller exists, before the entry point runs.
struct StartedEngine {
    explicit StartedEngine(engine::EngineProject project)
        : controller(std::make_unique<engine::EngineViewController>(640, 480, project)) {
        // A failed start leaves a null engine instead of throwing, and the next statement would
        // dereference it. An exception is used because ASSERT macros cannot return from a
        // constructor.
        if (!controller->engine())
            throw std::runtime_error("fixture engine did not start");
        // Still early enough, because the entry point waits for the event loop and the constructor
        // does not turn it.
        controller->engine()->GetRegistrarForPlugin("probe")->publish(probe);
    }
    // Turns the event loop until the probe has counted a call. Without this wait a test would
    // still see the state before the entry point ran.
    bool entryRan() {
        return waitUntil([this] { return probe->entryCalls > 0; });
    }
    QQuickWindow* window() { return windowOf(*controller); }

    // Ownership is shared with the registrar, so a test can read the counts directly. It is
    // declared before the controller because the constructor body publishes it, and it is released
    // after the controller.
    std::shared_ptr<EntryProbe> probe = std::make_shared<EntryProbe>();
    std::unique_ptr<engine::EngineViewController> controller;
};

}  // namespace

TEST(EngineProject, NamesTheEngineFilesInsideTheDataFolder) {
    // The paths keep the relative folder as given. Resolving it is left to the engine start, which
    // a later test covers.
    engine::EngineProject project("data");
    EXPECT_EQ(project.dataFolder, "data");
    EXPECT_EQ(project.assetsPath, "data/assets");
    EXPECT_EQ(project.icuDataPath, "data/icudtl.dat");
    EXPECT_EQ(project.applicationLibraryPath, "data/libapp.so");
    EXPECT_EQ(project.entrypoint, "");
    EXPECT_TRUE(project.entrypointArguments.empty());
}

namespace {
struct Service {
    virtual ~Service() = default;
    int value = 0;
};
// Converts to a Service pointer but is a type of its own, so a lookup by the wrong one of the two
// can be noticed.
struct DerivedService : Service {};
struct OtherService {};
}  // namespace

TEST(PluginRegistrar, FindsAServiceOnlyUnderTheTypeItWasPublishedAs) {
    engine::PluginRegistrar registrar("backend_core");
    EXPECT_EQ(registrar.find<Service>(), nullptr);

    auto derived = std::make_shared<DerivedService>();
    // The explicit template argument files the object under the base type. Lookup goes by that
    // exact type, so asking for DerivedService finds nothing although the object is one.
    registrar.publish<Service>(derived);
    EXPECT_EQ(registrar.find<Service>(), derived);
    EXPECT_EQ(registrar.find<DerivedService>(), nullptr);
    EXPECT_EQ(registrar.find<OtherService>(), nullptr);

    auto other = std::make_shared<OtherService>();
    registrar.publish(other);
    auto replacement = std::make_shared<Service>();
    // A second publish under the same type replaces the first, while the entry for OtherService
    // stays.
    registrar.publish(replacement);
    EXPECT_EQ(registrar.find<Service>(), replacement);
    EXPECT_EQ(registrar.find<OtherService>(), other);
}

TEST(AppBinding, FailsClearlyWhenNoEngineRuns) {
    // Holds only while no engine is alive in the process, so tests must not leave one behind.
    EXPECT_THROW(engine::AppBinding::ensureInitialized(), std::logic_error);
}

TEST(EngineStart, RunsTheEntryPointOnceOnTheNextTurnWithTheArguments) {
    // A space, an empty string and a two-byte UTF-8 character would be damaged if the arguments
    // were joined and split again or converted through another encoding.
    const std::vector<std::string> arguments = {"a", "b c", "", "\xC3\xBC-umlaut"};
    StartedEngine started(fixtureProject(arguments));
    EXPECT_EQ(started.probe->entryCalls, 0) << "the entry point ran inside the constructor";

    ASSERT_TRUE(started.entryRan());
    // Gives an unwanted second run the chance to happen before the count is checked.
    drainEvents();
    EXPECT_EQ(started.probe->entryCalls, 1);
    EXPECT_EQ(started.probe->arguments, arguments);
    EXPECT_FALSE(started.window()->isVisible()) << "the engine must leave showing to the host";
}

TEST(EngineStart, ResolvesARelativeDataFolderAgainstTheExecutableNotTheWorkingFolder) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString previous = QDir::currentPath();
    // The working folder is now an empty temporary one, so "app/data" cannot be found through it.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    engine::EngineProject project("app/data");
    auto started = std::make_unique<StartedEngine>(project);
    // Restored before the expectation, and before the temporary folder is removed, so that later
    // tests do not inherit a vanished working folder.
    QDir::setCurrent(previous);
    EXPECT_TRUE(started->entryRan());
}

TEST(EngineStart, EachEngineRunsTheEntryWithItsOwnArguments) {
    StartedEngine first(fixtureProject({"first"}));
    // Both engines exist before the event loop turns, so both starts are pending at once and
    // mixed-up arguments would show.
    StartedEngine second(fixtureProject({"second", "run"}));
    ASSERT_TRUE(first.entryRan());
    ASSERT_TRUE(second.entryRan());
    EXPECT_EQ(first.probe->arguments, std::vector<std::string>{"first"});
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(second.probe->arguments, (std::vector<std::string>{"second", "run"}));
}

TEST(EngineStart, AnEngineDestroyedBeforeTheNextTurnNeverRunsTheEntry) {
    // Held outside the inner scope so that it can still be read after the engine is gone.
    auto probe = std::make_shared<EntryProbe>();
    {
        engine::EngineViewController controller(640, 480, fixtureProject());
        ASSERT_NE(controller.engine(), nullptr);
        controller.engine()->GetRegistrarForPlugin("probe")->publish(probe);
    }
    // A start left in the queue would run here; destroying the controller must have cancelled it.
    drainEvents();
    EXPECT_EQ(probe->entryCalls, 0);
    EXPECT_THROW(engine::AppBinding::ensureInitialized(), std::logic_error);
}

TEST(EngineStart, AFailingEntryPointIsReportedAndDoesNotEscape) {
    MessageCapture messages;
    StartedEngine started(fixtureProject({"--throw"}));
    ASSERT_TRUE(started.entryRan());
    // The probe's count can rise before the error is reported, so the message is waited for as
    // well.
    EXPECT_TRUE(waitUntil([&] { return messages.contains("fixture entry failed on purpose"); }))
        << messages.all().toStdString();
}

namespace {
struct StartFailure {
    const char* name;
    std::string folder;
    std::string entrypoint;
    const char* expectedMessage;
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const StartFailure& failure, std::ostream* os) { *os << failure.name; }
};

class EngineStartFailure : public ::testing::TestWithParam<StartFailure> {};
}  // namespace

TEST_P(EngineStartFailure, GivesNoEngineNoViewAndAClearError) {
    const StartFailure& failure = GetParam();
    MessageCapture messages;
    engine::EngineProject project(failure.folder);
    project.entrypoint = failure.entrypoint;
    // Construction itself must not throw; the failure shows as null pointers and a message.
    engine::EngineViewController controller(640, 480, project);

    EXPECT_EQ(controller.engine(), nullptr);
    EXPECT_EQ(controller.view(), nullptr);
    EXPECT_TRUE(messages.contains(QString::fromLatin1(failure.expectedMessage)))
        << messages.all().toStdString();
    // The message holds the cleaned path, so redundant separators or ".." parts in the run
    // directory must be removed before comparing.
    const QString libraryPath =
        QDir::cleanPath(QString::fromStdString(project.applicationLibraryPath));
    EXPECT_TRUE(messages.contains(libraryPath)) << messages.all().toStdString();
    controller.ForceRedraw();  // harmless on a controller that did not start
    EXPECT_EQ(controller.HandleTopLevelWindowProc(nullptr, 0, 0, 0), std::nullopt);
}

// The cases stop at different stages: no folder, a library without the default entry point, a file
// that cannot be loaded, and a good library asked for an unknown name. The last one uses the
// working fixture folder, so only the name can be the cause.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineStartFailure,
    ::testing::Values(StartFailure{"MissingFolder", kRunDir + "/missing/data", "",
                                   "does not exist"},
                      StartFailure{"NoEntryPoint", kRunDir + "/noentry/data", "",
                                   "has no entry point ostrel_engine_entry"},
                      StartFailure{"NotALibrary", kRunDir + "/garbage/data", "",
                                   "cannot load the application library"},
                      StartFailure{"UnknownNamedEntryPoint", kRunDir + "/app/data", "no_such_entry",
                                   "has no entry point no_such_entry"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiEngineRegistrars, KeepOneRegistrarPerNameInTheOrderFirstAskedFor) {
    StartedEngine started(fixtureProject());
    engine::UiEngine* uiEngine = started.controller->engine();

    engine::PluginRegistrar* auth = uiEngine->GetRegistrarForPlugin("auth");
    EXPECT_EQ(uiEngine->GetRegistrarForPlugin("auth"), auth);
    EXPECT_EQ(auth->name(), "auth");
    auto service = std::make_shared<Service>();
    auth->publish(service);
    EXPECT_EQ(uiEngine->service<Service>("auth"), service);
    EXPECT_EQ(uiEngine->service<OtherService>("auth"), nullptr);

    // A lookup through service() must not create a registrar; this name is absent from the list
    // checked at the end.
    EXPECT_EQ(uiEngine->service<Service>("never_registered"), nullptr);
    engine::PluginRegistrar* unknown = uiEngine->GetRegistrarForPlugin("unknown");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->find<Service>(), nullptr);

    // "probe" comes first because the StartedEngine constructor asked for it. The second request
    // for "auth" adds no further entry.
    EXPECT_EQ(uiEngine->RegisteredPluginNames(),
              (std::vector<std::string>{"probe", "auth", "unknown"}));
}

namespace {
// Counts next-frame callbacks and notes what the window held when the first one came.
struct FrameWatch {
    int calls = 0;
    bool rootWasPlaced = false;
    QSizeF rootSize;

    // The returned function keeps plain pointers to this object and the window, so both must stay
    // alive and in place while it can still fire.
    std::function<void()> callback(QQuickWindow* window) {
        return [this, window] {
            // Later calls are counted but leave the first snapshot alone, so a repeated call
            // cannot hide that the first came too early.
            if (++calls > 1)
                return;
            const auto children = window->contentItem()->childItems();
            // The size test comes first, so an empty window is recorded as false without indexing
            // the list.
            rootWasPlaced = children.size() == 1 && children[0]->objectName() == "fixtureRoot";
            if (rootWasPlaced)
                rootSize = children[0]->size();
        };
    }
};
}  // namespace

TEST(RunApp, PlacesTheRootFillingTheWindowThenFiresTheNextFrameCallbackOnce) {
    StartedEngine started(fixtureProject({"--run=" + qmlUrl("Root.qml")}));
    FrameWatch frames;
    started.controller->engine()->SetNextFrameCallback(frames.callback(started.window()));
    // The root is not loaded yet. Firing on this redraw would be noted as rootWasPlaced being
    // false.
    started.controller->ForceRedraw();

    ASSERT_TRUE(waitUntil([&] { return frames.calls > 0; }));
    EXPECT_TRUE(frames.rootWasPlaced);
    EXPECT_EQ(frames.rootSize, QSizeF(640, 480));

    started.window()->resize(800, 600);
    // No events are processed after the resize, so the root must follow the window at once.
    // value(0) gives null on an empty list, which the next check catches.
    QQuickItem* root = started.window()->contentItem()->childItems().value(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->size(), QSizeF(800, 600));

    // The callback was used up by the first frame, so another redraw must leave the count at one.
    started.controller->ForceRedraw();
    drainEvents();
    EXPECT_EQ(frames.calls, 1);
}

TEST(RunApp, ACallbackSetOnceTheRootIsInPlaceStillFires) {
    StartedEngine started(fixtureProject({"--run=" + qmlUrl("Root.qml")}));
    ASSERT_TRUE(
        waitUntil([&] { return !started.window()->contentItem()->childItems().isEmpty(); }));

    FrameWatch frames;
    // The root was placed before the callback was set and the window stays hidden, so the engine
    // cannot count on a later placement or a rendered frame to trigger it.
    started.controller->engine()->SetNextFrameCallback(frames.callback(started.window()));
    ASSERT_TRUE(waitUntil([&] { return frames.calls > 0; }));
    EXPECT_TRUE(frames.rootWasPlaced);
    drainEvents();
    EXPECT_EQ(frames.calls, 1);
}

TEST(RunApp, OnAShownWindowTheCallbackWaitsForARealFrame) {
    StartedEngine started(fixtureProject({"--run=" + qmlUrl("Root.qml")}));
    ASSERT_TRUE(
        waitUntil([&] { return !started.window()->contentItem()->childItems().isEmpty(); }));
    started.window()->show();
    // Qt Quick renders to a window only while it is exposed, and show() alone does not mean that
    // it already is.
    ASSERT_TRUE(waitUntil([&] { return started.window()->isExposed(); }));

    int swapped = 0;
    // A direct connection counts at the moment of the signal. A queued one could arrive after the
    // callback, and the check below would miss the frame.
    QObject::connect(
        started.window(), &QQuickWindow::frameSwapped, started.window(), [&] { ++swapped; },
        Qt::DirectConnection);
    FrameWatch frames;
    started.controller->engine()->SetNextFrameCallback(frames.callback(started.window()));
    ASSERT_TRUE(waitUntil([&] { return frames.calls > 0; }));
    EXPECT_GE(swapped, 1);
    started.window()->hide();
}

namespace {
struct RootFailure {
    const char* name;
    const char* file;
    const char* expectedMessage;
    friend void PrintTo(const RootFailure& failure, std::ostream* os) { *os << failure.name; }
};
// The parameter names a QML file, and the expected text tells the kinds of failure apart.
class RunAppFailure : public ::testing::TestWithParam<RootFailure> {};
}  // namespace

TEST_P(RunAppFailure, PrintsTheErrorAndShowsNothing) {
    const RootFailure& failure = GetParam();
    MessageCapture messages;
    const std::string url = qmlUrl(failure.file);
    StartedEngine started(fixtureProject({"--run=" + url}));
    FrameWatch frames;
    // Set before the entry point runs, so a callback fired in spite of the failed load would be
    // counted.
    started.controller->engine()->SetNextFrameCallback(frames.callback(started.window()));

    ASSERT_TRUE(started.entryRan());
    drainEvents();
    EXPECT_TRUE(messages.contains(QString::fromStdString(url))) << messages.all().toStdString();
    EXPECT_TRUE(messages.contains(QString::fromLatin1(failure.expectedMessage)))
        << messages.all().toStdString();
    EXPECT_TRUE(started.window()->contentItem()->childItems().isEmpty());
    EXPECT_EQ(frames.calls, 0) << "a window without content must not be offered for showing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunAppFailure,
    ::testing::Values(RootFailure{"SyntaxError", "Broken.qml", "Broken.qml:"},
                      RootFailure{"RootIsNoItem", "NotAnItem.qml", "not an Item"},
                      RootFailure{"MissingFile", "Missing.qml", "No such file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunApp, AFailedSecondRootKeepsTheFirst) {
    // Both roots are requested in one run. The failed one must neither replace the first nor add a
    // second child.
    StartedEngine started(
        fixtureProject({"--run=" + qmlUrl("Root.qml"), "--run=" + qmlUrl("Broken.qml")}));
    ASSERT_TRUE(started.entryRan());
    drainEvents();
    const auto children = started.window()->contentItem()->childItems();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->objectName(), "fixtureRoot");
}
